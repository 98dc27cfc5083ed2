// Writing Rich Text Format: the writer beside the reader in rtf.cpp, for the same subset.
#include "platform/text/codepage.h"
#include "platform/text/rtf.h"

#include <QList>
#include <cmath>

namespace text {

namespace {

void escribirTexto(QByteArray &out, QStringView texto)
{
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\n') {
            // The space ends the control word and the reader consumes it, so following letters
            // cannot run into the word.
            out += "\\line ";
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == u'\r') {
            // A carriage return alone carries nothing the reader keeps.
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (const int b = byteOf(c); b >= 0x80) {
            out += "\\'";
            out += QByteArray::number(b, 16).rightJustified(2, '0');
        } else if (u >= 0x20 || b < 0) {
            // "\u" takes a signed 16-bit number; "?" stands in for readers that skip it.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

} // namespace

QByteArray writeRtf(const RtfDocument &document)
{
    QStringList fuentes;
    QList<int> colores;
    for (const RtfParagraph &p : document.paragraphs)
        for (const RtfRun &r : p.runs) {
            if (!r.format.font.isEmpty() && !fuentes.contains(r.format.font))
                fuentes.append(r.format.font);
            if (r.format.color >= 0 && !colores.contains(r.format.color))
                colores.append(r.format.color);
        }
    // Runs without a font name refer to font 0, so the table needs at least one entry.
    if (fuentes.isEmpty())
        fuentes.append(QStringLiteral("Arial"));

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < fuentes.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil ";
        escribirTexto(out, fuentes[i]);
        out += ";}";
    }
    // The lone ";" is entry 0, the automatic colour. The collected colours therefore start at 1,
    // which is why a run adds 1 to its index.
    out += "}\r\n{\\colortbl ;";
    for (int c : colores)
        out += "\\red" + QByteArray::number((c >> 16) & 0xFF) + "\\green" +
               QByteArray::number((c >> 8) & 0xFF) + "\\blue" + QByteArray::number(c & 0xFF) + ';';
    out += "}\r\n\\pard";
    bool primero = true;
    for (const RtfParagraph &p : document.paragraphs) {
        if (!primero)
            out += "\\par\r\n";
        primero = false;
        for (const RtfRun &r : p.runs) {
            if (r.text.isEmpty())
                continue;
            const RtfCharFormat &f = r.format;
            const int fuente = f.font.isEmpty() ? 0 : int(fuentes.indexOf(f.font));
            const int color = f.color < 0 ? 0 : int(colores.indexOf(f.color)) + 1;
            // "\plain" clears what the previous run set, so only the switches that are on need
            // writing. Sizes are in half points: 10.5 becomes "\fs21". The minimum is 1 because
            // the reader ignores 0.
            out += "\\plain\\f" + QByteArray::number(fuente) + "\\fs" +
                   QByteArray::number(qMax(1, int(std::lround(f.pointSize * 2)))) + "\\cf" +
                   QByteArray::number(color);
            if (f.bold)
                out += "\\b";
            if (f.italic)
                out += "\\i";
            if (f.underline)
                out += "\\ul";
            // Ends the last control word. The reader takes just this one space, so a run that
            // begins with a blank keeps it.
            out += ' ';
            escribirTexto(out, r.text);
        }
    }
    // Ends the last paragraph; the reader adds no empty one after it.
    out += "\\par\r\n}\r\n";
    return out;
}

} // namespace text
