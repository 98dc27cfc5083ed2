/*
 * Checks the MIME text written by mail::toMime from two sides: LeerConPython, an independent
 * reader, and mail::fromMime, its own counterpart. A mistake shared by writer and reader would
 * survive the round trip, and the outside reader is there to expose it. Ejemplo supplies the full
 * message for both. Smaller inputs then check line breaks inside field values and the splitting of
 * a recipient list.
 */
#include "platform/mail/message.h"

#include "correo_prueba.h"
#include "tests/qt_printers.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

mail::Message Ejemplo()
{
    mail::Message m;
    m.from = u"facturas@ferreteria.es"_qs;
    m.fromName = u"Ferretería Ibáñez"_qs;
    m.to = {u"ana@cliente.es"_qs, u"contabilidad@gestoria.com"_qs, u"b.o'neil@x.org"_qs};
    // Long enough to need several encoded words.
    m.subject = u"Factura nº 2024/0123 de Ferretería Ibáñez, S.L. — pedido de señalización y "
                "herramientas"_qs;
    m.text = u"Estimado cliente:\nLe adjuntamos la factura nº 123.\nUn saludo"_qs;
    m.html = u"<p>Estimado cliente:</p><p><b>Factura nº 123</b></p>"_qs;
    QByteArray pdf(100000, '\0');
    // Since 7 and 256 share no factor, each run of 256 bytes holds every byte value once, NUL, CR
    // and LF among them: i = 1 gives 7 and i = 37 gives 259 % 256 = 3.
    for (int i = 0; i < pdf.size(); ++i)
        pdf[i] = char(i * 7 % 256);
    m.attachments.append(
        {u"Factura nº 2024-0123 de Ferretería Ibáñez, S.L. (copia).pdf"_qs, pdf, {}});
    // The byte E1 followed by '<' is not valid UTF-8, so the content has to travel as bytes and
    // not as text.
    m.attachments.append({u"Listado.htm"_qs, "<html>\xe1\r\n</html>", {}});
    return m;
}

} // namespace

TEST(MailMessage, PythonsEmailPackageReadsEveryPartExactly)
{
    const mail::Message m = Ejemplo();
    const QByteArray mime = mail::toMime(m);
    // Splitting at LF leaves a CR on its line, where it counts towards the 78.
    for (const QByteArray &line : mime.split('\n')) {
        ASSERT_LE(line.size(), 78) << line.toStdString();
        // The cast to uchar matters where char is signed: a byte above 0x7F would be negative
        // there and pass the comparison.
        for (char c : line)
            ASSERT_TRUE(uchar(c) < 0x80) << "8-bit byte in " << line.toStdString();
    }
    const QJsonObject p = LeerConPython(mime);
    EXPECT_EQ(p[u"subject"_qs].toString(), m.subject);
    // value(0) of an empty list is an invalid variant, so a missing sender fails as a mismatch
    // instead of indexing out of range.
    EXPECT_EQ(p[u"from"_qs].toArray().toVariantList().value(0).toString(), m.from);
    EXPECT_EQ(p[u"to"_qs].toArray().toVariantList(), QVariantList(m.to.cbegin(), m.to.cend()));
    EXPECT_EQ(p[u"text"_qs].toString(), m.text);
    EXPECT_EQ(p[u"html"_qs].toString(), m.html);
    const QJsonArray a = p[u"attachments"_qs].toArray();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0][u"name"_qs].toString(), m.attachments[0].name);
    EXPECT_EQ(a[0][u"size"_qs].toInt(), m.attachments[0].data.size());
    // Ejemplo leaves the third member of each attachment empty, and the right types are expected
    // all the same.
    EXPECT_EQ(a[0][u"type"_qs].toString(), u"application/pdf"_qs);
    EXPECT_EQ(a[1][u"name"_qs].toString(), u"Listado.htm"_qs);
    EXPECT_EQ(a[1][u"type"_qs].toString(), u"text/html"_qs);
    EXPECT_EQ(p[u"defects"_qs].toInt(), 0);
}

TEST(MailMessage, ReadsBackWhatItWrote)
{
    const mail::Message m = Ejemplo();
    const auto r = mail::fromMime(mail::toMime(m));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->from, m.from);
    EXPECT_EQ(r->fromName, m.fromName);
    EXPECT_EQ(r->to, m.to);
    EXPECT_EQ(r->subject, m.subject);
    EXPECT_EQ(r->text, m.text);
    EXPECT_EQ(r->html, m.html);
    ASSERT_EQ(r->attachments.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r->attachments[i].name, m.attachments[i].name);
        // The contents are compared byte for byte here; the Python test compares only the size of
        // the first one.
        EXPECT_EQ(r->attachments[i].data, m.attachments[i].data);
    }

    // With text alone, the HTML and the attachments must come back empty.
    mail::Message solo;
    solo.to = {u"a@b.es"_qs};
    solo.subject = u"Sólo texto"_qs;
    solo.text = u"Línea"_qs;
    const auto s = mail::fromMime(mail::toMime(solo));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text, solo.text);
    EXPECT_TRUE(s->html.isEmpty());
    EXPECT_TRUE(s->attachments.isEmpty());
}

TEST(MailMessage, ARecordNeverAddsAHeader)
{
    mail::Message m;
    m.to = {u"a@b.es"_qs};
    // Both kinds of break are tried: CR LF before Bcc and a lone LF before X-Otro.
    m.subject = u"Factura 1\r\nBcc: victima@x.es\nX-Otro: 1"_qs;
    m.attachments.append({u"a\r\nContent-Type: text/html\".pdf"_qs, "x", {}});
    const QByteArray mime = mail::toMime(m);
    EXPECT_FALSE(mime.contains("\r\nBcc:"));
    EXPECT_FALSE(mime.contains("\nX-Otro"));
    const QJsonObject p = LeerConPython(mime);
    // Each CR or LF becomes one blank, which gives two blanks before Bcc and one before X-Otro.
    EXPECT_EQ(p[u"subject"_qs].toString(), u"Factura 1  Bcc: victima@x.es X-Otro: 1"_qs);
    EXPECT_EQ(p[u"to"_qs].toArray().size(), 1);
    // In a file name the breaks, the slash and the quote are dropped, not turned into blanks.
    EXPECT_EQ(p[u"attachments"_qs].toArray()[0][u"name"_qs].toString(),
              u"aContent-Type: texthtml.pdf"_qs);
}

TEST(MailMessage, RecipientsAreOneAddressPerItem)
{
    struct Case {
        const char *why;
        QString list;
        bool ok;
        QStringList addresses;
    };
    // Only the semicolon separates items, so a comma stays inside its item and makes the whole
    // list fail.
    const Case cases[] = {
        {"three items separated as the suite writes them",
         u"a@b.es; c@d.com; e.f@g.org"_qs,
         true,
         {u"a@b.es"_qs, u"c@d.com"_qs, u"e.f@g.org"_qs}},
        {"blanks and empty items are dropped",
         u" a@b.es ;; c@d.com; "_qs,
         true,
         {u"a@b.es"_qs, u"c@d.com"_qs}},
        {"an empty list", u""_qs, true, {}},
        {"a line break inside an item", u"a@b.es\r\nBcc: x@y.es"_qs, false, {}},
        {"two addresses in one item", u"a@b.es, c@d.com"_qs, false, {}},
        {"a display name", u"Ana <a@b.es>"_qs, false, {}},
        {"no domain", u"ana@"_qs, false, {}},
        {"two at signs", u"a@b@c.es"_qs, false, {}},
        {"an accented local part", u"añá@b.es"_qs, false, {}},
        {"a blank inside", u"an a@b.es"_qs, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Declared inside the loop so that no address or error is carried over from the case
        // before.
        QStringList out;
        QString error;
        EXPECT_EQ(mail::parseRecipients(c.list, &out, &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.addresses);
        } else {
            EXPECT_FALSE(error.isEmpty());
            // The message must stay on one line even for the item that contains a line break.
            EXPECT_FALSE(error.contains(u'\n'));
        }
    }
}
