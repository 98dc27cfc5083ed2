// The form-390 file checked from outside: a UTF-8 copy (the file itself is Windows-1252) read by
// xmllint, well formed and valid against the schema written from the element table.
#pragma once

#include "platform/text/codepage.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pruebas390 {

inline void ValidarConXmllint(const QByteArray &cp1252)
{
    QTemporaryDir dir;
    const QString copia = dir.filePath(QStringLiteral("copia.xml"));
    {
        QFile f(copia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text::toUnicode(cp1252).toUtf8());
    }
    for (const QStringList &args :
         {QStringList{QStringLiteral("--noout"), copia},
          QStringList{QStringLiteral("--noout"), QStringLiteral("--schema"),
                      QStringLiteral(VORM390_PRUEBAS "/modelo390.xsd"), copia}}) {
        QProcess p;
        p.start(QStringLiteral("xmllint"), args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
}

} // namespace pruebas390
