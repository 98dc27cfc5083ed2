/*
 * Checks RTF reading and writing from both ends. The reading tests hand literal RTF to the reader
 * and compare the resulting paragraphs and runs, or the plain text and HTML made from them. The
 * writing tests build a document in memory, turn it into bytes and feed those to the same reader,
 * so a fault in either direction shows up as a difference. The first two tests share one constant
 * body. Nothing is kept between tests, so they can run in any order.
 */
#include "platform/text/rtf.h"

#include "tests/qt_printers.h"

#include <gtest/gtest.h>

using text::readRtf;
using text::RtfCharFormat;

namespace {

// A body as a word processor saves it: tables, generator, a style sheet, Spanish letters as
// "\'xx", the euro as "\u" with its substitute, and marks switched on and off.
const char kCuerpo[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang3082"
    "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}{\\stylesheet{\\s0 Normal;}}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\f0\\fs20 Estimado cliente:\\par\r\n"
    "Le adjuntamos la factura n\\'ba %1 de \\b Ferreter\\'eda Ib\\'e1\\'f1ez\\b0 .\\par\r\n"
    "{\\i Importe en \\u8364?uros} y \\cf1\\ul subrayado rojo\\ulnone\\cf0 , "
    "{\\f1\\fs28 grande}\\par\r\n"
    "Un saludo\\line Administraci\\'f3n\\par\r\n"
    "}\r\n";

} // namespace

TEST(Rtf, ReadsTheTextOfAWordProcessorBodyWithoutItsTables)
{
    const text::RtfDocument d = readRtf(kCuerpo);
    // The body holds four \par but the expected text has no newline at its end: the last \par
    // closes its paragraph without opening an empty one. \line also gives a newline, which is why
    // four paragraphs make five lines. The line breaks of the RTF source itself add nothing.
    EXPECT_EQ(d.plainText(), u"Estimado cliente:\n"
                             "Le adjuntamos la factura nº %1 de Ferretería Ibáñez.\n"
                             "Importe en €uros y subrayado rojo, grande\n"
                             "Un saludo\nAdministración"_qs);
}

// Works on the same body, but on the runs: a new run starts wherever the character format changes.
TEST(Rtf, KeepsFontSizeAndMarksOfEachRun)
{
    const text::RtfDocument d = readRtf(kCuerpo);
    // The counts are asserted, not just expected, because the lines below index into the lists and
    // would run past the end of a shorter one.
    ASSERT_EQ(d.paragraphs.size(), 4);
    const auto &p1 = d.paragraphs[1].runs;
    // The three runs are the text before \b, the bold name, and the lone full stop after \b0. The
    // space behind a control word only ends that word, so the last run is "." and not " .".
    ASSERT_EQ(p1.size(), 3);
    EXPECT_EQ(p1[1].text, u"Ferretería Ibáñez"_qs);
    EXPECT_TRUE(p1[1].format.bold);
    EXPECT_FALSE(p1[2].format.bold);
    EXPECT_EQ(p1[0].format.font, u"Arial"_qs);
    // \fs counts half-points, so \fs20 is 10 points here and \fs28 is 14 points in the table
    // below.
    EXPECT_EQ(p1[0].format.pointSize, 10);

    // One expected run. The colour is 0xRRGGBB, or -1 when the run has no colour of its own.
    struct Case {
        QString text;
        bool italic, underline;
        int color;
        QString font;
        double size;
    };
    // The first entry of the colour table is empty, so \cf1 means the red one and \cf0 goes back
    // to -1. Italics, and later the font and size of "grande", are set inside braces and end with
    // them, while colour and underline are switched off by their own control words. The space
    // after a closing brace is text, hence " y " with both spaces.
    const Case cases[] = {
        {u"Importe en €uros"_qs, true, false, -1, u"Arial"_qs, 10},
        {u" y "_qs, false, false, -1, u"Arial"_qs, 10},
        {u"subrayado rojo"_qs, false, true, 0xFF0000, u"Arial"_qs, 10},
        {u", "_qs, false, false, -1, u"Arial"_qs, 10},
        {u"grande"_qs, false, false, -1, u"Times New Roman"_qs, 14},
    };
    const auto &p2 = d.paragraphs[2].runs;
    ASSERT_EQ(p2.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        EXPECT_EQ(p2[i].text, cases[i].text);
        EXPECT_EQ(p2[i].format.italic, cases[i].italic);
        EXPECT_EQ(p2[i].format.underline, cases[i].underline);
        EXPECT_EQ(p2[i].format.color, cases[i].color);
        EXPECT_EQ(p2[i].format.font, cases[i].font);
        EXPECT_EQ(p2[i].format.pointSize, cases[i].size);
    }
}

// Table of small documents, one rule of the format in each. Only the plain text is compared, so a
// row says nothing about fonts or marks.
TEST(Rtf, SkipsGroupsItDoesNotShowAndEscapes)
{
    struct Case {
        const char *why;
        const char *rtf;
        QString text;
    };
    const Case cases[] = {
        {"an unknown optional destination", "{\\rtf1 a{\\*\\unknowndest secret}b}", u"ab"_qs},
        {"document information", "{\\rtf1{\\info{\\title T\\'edtulo}{\\author Yo}}x}", u"x"_qs},
        {"a picture's hex data", "{\\rtf1 a{\\pict\\pngblip 89504e47}b}", u"ab"_qs},
        {"a field shows its result, not its instruction",
         "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt enlace}}}", u"enlace"_qs},
        {"a header", "{\\rtf1{\\header cabecera}cuerpo}", u"cuerpo"_qs},
        {"escaped braces and backslash", "{\\rtf1 \\{a\\}\\\\b}", u"{a}\\b"_qs},
        {"\\uc2 skips two substitute characters", "{\\rtf1\\uc2 \\u241 nx}", u"ñ"_qs},
        {"\\uc0 skips none", "{\\rtf1\\uc0 \\u241 x}", u"ñx"_qs},
        {"a negative \\u is a character above 32767", "{\\rtf1 \\u-3999 ?}",
         QString(QChar(0xF061))},
        {"a substitute written as \\'xx counts once", "{\\rtf1 \\u8364\\'80x}", u"€x"_qs},
        {"a CP850 document", "{\\rtf1\\ansi\\ansicpg850 \\'a4}", u"ñ"_qs},
        {"a tab and a non-breaking space", "{\\rtf1 a\\tab b\\~c}", u"a\tb\u00A0c"_qs},
        {"an unknown control word is ignored", "{\\rtf1 a\\foo123 b}", u"ab"_qs},
        {"a missing closing brace keeps the text", "{\\rtf1 a{\\b b", u"ab"_qs},
        {"a font table without inner groups",
         "{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1 Courier;}\\f1 x}", u"x"_qs},
        {"a cut \\' escape", "{\\rtf1 a\\'f", u"a"_qs},
        {"braces closed beyond the document", "{\\rtf1 a}}}b{c", u"a"_qs},
        {"plain text that is not RTF", "Hola\r\nmundo", u"Hola\nmundo"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(readRtf(c.rtf).plainText(), c.text);
    }
}

// Follows the format through a nested group and a reset, with one letter for each state.
TEST(Rtf, PlainResetsTheFormatAndGroupsRestoreIt)
{
    const auto d = readRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}\\f1\\b\\fs30 a"
                           "{\\i b}c\\plain d}");
    ASSERT_EQ(d.paragraphs.size(), 1);
    const auto &r = d.paragraphs[0].runs;
    // "a" and "c" have the same format but stay separate runs, because the italic "b" lies between
    // them.
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[1].text, u"b"_qs);
    // The inner group starts from the format around it, so "b" is italic and still bold.
    EXPECT_TRUE(r[1].format.italic && r[1].format.bold);
    EXPECT_EQ(r[2].text, u"c"_qs);
    // Closing the brace must bring back the whole saved format, so the complete struct is compared
    // and not just the italic mark.
    EXPECT_EQ(r[2].format, r[0].format);
    EXPECT_EQ(r[2].format.font, u"Courier New"_qs);
    EXPECT_EQ(r[2].format.pointSize, 15);
    // \plain gives a default-built format plus the document's default font. There is no \deff
    // here, and the expected font is that of \f0, Arial.
    RtfCharFormat plain;
    plain.font = u"Arial"_qs;
    EXPECT_EQ(r[3].format, plain);
}

TEST(Rtf, HtmlEscapesTextAndCarriesTheMarks)
{
    const auto html = readRtf("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\cf1\\b <a&b>"
                              "\\line x\\par y}")
                          .html();
    // The expected piece has no tag between the escaped text and the break or between the break
    // and "x", so \line must stay inside the run. Escaping has to touch only the text: the br tag
    // itself arrives unescaped.
    EXPECT_TRUE(html.contains(u"&lt;a&amp;b&gt;<br>x"_qs)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"font-weight:bold"_qs));
    // The second colour entry is 0, 128, 0, and 128 is 80 in hexadecimal, so each part must be
    // written with two digits.
    EXPECT_TRUE(html.contains(u"color:#008000"_qs));
    // Only bare p tags are counted, so an attribute added to the paragraph tag would break this
    // check.
    EXPECT_EQ(html.count(u"<p>"_qs), 2);
}

// Round trip: document to bytes to document, compared run by run.
TEST(Rtf, WhatTheWriterWritesTheReaderReadsBackRunForRun)
{
    const auto formato = [](const char *fuente, double puntos, bool b, bool i, bool u, int color) {
        RtfCharFormat f;
        f.font = QString::fromLatin1(fuente);
        f.pointSize = puntos;
        f.bold = b;
        f.italic = i;
        f.underline = u;
        f.color = color;
        return f;
    };
    text::RtfDocument d;
    d.paragraphs.append(
        {{{QStringLiteral("Estimado cliente:"), formato("Arial", 10, false, false, false, -1)}}});
    // Neighbouring runs differ in weight, slant or font, so their borders can be found again from
    // the format alone. The third run holds braces and backslashes, which mean something in RTF
    // and must be escaped on the way out.
    d.paragraphs.append(
        {{{QStringLiteral("Factura nº %1 de "), formato("Arial", 10, false, false, false, -1)},
          {QStringLiteral("Ferretería Ibáñez"), formato("Arial", 10, true, false, false, -1)},
          {QStringLiteral(" {llaves} y \\barra\\ "), formato("Arial", 10, false, true, false, -1)},
          {QStringLiteral("100 € y 漢字"),
           formato("Times New Roman", 14, false, false, true, 0xCC0000)}}});
    d.paragraphs.append(text::RtfParagraph()); // an empty line between paragraphs
    // 8.5 points is 17 half-points, the unit of \fs, so it comes back exactly. The newline and the
    // tab are inside one run and must not split it or start a paragraph.
    d.paragraphs.append({{{QStringLiteral("Un saludo\nAdministración\tOficina"),
                           formato("Courier New", 8.5, true, true, true, 0x000080)}}});

    const QByteArray rtf = text::writeRtf(d);
    EXPECT_TRUE(text::isRtf(rtf));
    // Windows-1252 letters travel as \'xx, the rest as \u with a substitute: the file is ASCII.
    for (char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_TRUE(rtf.contains("\\'f1"));
    // 漢 is U+6F22, which is 28450 in decimal. It lies below 32768, so the number is written
    // without a sign, and "?" is what a reader without Unicode support shows.
    EXPECT_TRUE(rtf.contains("\\u28450?"));

    const text::RtfDocument leido = readRtf(rtf);
    // The paragraph without runs counts too: it has to come back as an empty paragraph and not
    // vanish.
    ASSERT_EQ(leido.paragraphs.size(), d.paragraphs.size());
    for (qsizetype p = 0; p < d.paragraphs.size(); ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(leido.paragraphs[p].runs.size(), d.paragraphs[p].runs.size());
        for (qsizetype r = 0; r < d.paragraphs[p].runs.size(); ++r) {
            EXPECT_EQ(leido.paragraphs[p].runs[r].text, d.paragraphs[p].runs[r].text);
            EXPECT_EQ(leido.paragraphs[p].runs[r].format, d.paragraphs[p].runs[r].format);
        }
    }
    EXPECT_EQ(leido.plainText(), d.plainText());
}

TEST(Rtf, AnEmptyDocumentIsStillAnRtfTextThatReadsEmpty)
{
    // No paragraphs at all: the writer must still give a header that isRtf recognises, and reading
    // it must not invent any text.
    const QByteArray rtf = text::writeRtf({});
    EXPECT_TRUE(text::isRtf(rtf));
    EXPECT_EQ(readRtf(rtf).plainText(), QString());
}
