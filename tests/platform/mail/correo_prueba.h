// Helpers of the e-mail tests: Python's email package as an outside reader of our MIME files.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What Python's email package (policy default) reads from a MIME text: subject, from, to (the
// addresses), the plain and HTML alternatives and every attachment's file name and size.
inline QJsonObject LeerConPython(const QByteArray &mime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.eml"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(mime) != mime.size())
        return {};
    f.close();
    static const char kScript[] = R"PY(
import email, json, sys
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)
body = m.get_body(('plain',))
html = m.get_body(('html',))
out = {
  'subject': str(m['subject']),
  'from': [a.addr_spec for a in m['from'].addresses] if m['from'] else [],
  'to': [a.addr_spec for a in m['to'].addresses] if m['to'] else [],
  'text': body.get_content() if body else None,
  'html': html.get_content() if html else None,
  'attachments': [{'name': p.get_filename(), 'size': len(p.get_payload(decode=True)),
                   'type': p.get_content_type()} for p in m.iter_attachments()],
  'defects': len(m.defects),
}
print(json.dumps(out))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(kScript), path});
    p.waitForFinished(20000);
    const QByteArray salida = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(salida).object();
}
