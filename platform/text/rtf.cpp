/*
 * Turns RTF bytes into paragraphs of formatted runs, and those into plain text or HTML. readRtf
 * hands RTF to a one-pass Reader and splits other bytes into lines itself. The Reader keeps a
 * stack of group states: "{" copies the top one, "}" drops it, and formatting words change only
 * the top, so formats and skipped destinations end with their group. Decoded characters pass
 * through character(), which files them by destination. Code page, default font and both tables
 * belong to the whole document and take effect only for characters read after them.
 */
#include "platform/text/rtf.h"

#include "platform/text/codepage.h"

#include <QHash>
#include <QStringConverter>
#include <QStringList>

#include <algorithm>
#include <cctype>

#include <vector>

namespace text {

namespace {

// Destinations whose text is never shown. Any other group opened by "\*" is skipped too.
bool isSkippedDestination(QByteArrayView word)
{
    // Words are compared whole and case-sensitively. "fldinst" is here but "fldrslt" is not, so a
    // field's instruction is dropped while its result is read as ordinary text.
    static const char *const skipped[] = {"stylesheet",
                                          "info",
                                          "pict",
                                          "header",
                                          "headerl",
                                          "headerr",
                                          "headerf",
                                          "footer",
                                          "footerl",
                                          "footerr",
                                          "footerf",
                                          "footnote",
                                          "object",
                                          "fldinst",
                                          "listtable",
                                          "listoverridetable",
                                          "rsidtbl",
                                          "themedata",
                                          "colorschememapping",
                                          "latentstyles",
                                          "datastore",
                                          "xmlnstbl",
                                          "generator",
                                          "filetbl",
                                          "revtbl",
                                          "bkmkstart",
                                          "bkmkend",
                                          "pgdsctbl",
                                          "nonshppict",
                                          "shppict",
                                          "private",
                                          "mmathPr",
                                          "userprops",
                                          "template",
                                          "pn",
                                          "pntext",
                                          "pntxta",
                                          "pntxtb",
                                          "fchars",
                                          "lchars"};
    for (const char *s : skipped)
        if (word == QByteArrayView(s))
            return true;
    return false;
}

// Where a group's characters go: into runs, nowhere, into font names, or into the colour table,
// where just ";" counts. Nested groups inherit it.
enum class Destination { Text, Skip, FontTable, ColorTable };

// What a closing brace undoes: in "{\b x}y" the y is not bold, because the copy that held bold is
// gone. format.font stays empty here; character() looks the name up from the font number.
struct GroupState {
    RtfCharFormat format;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
    int font = -1; // the font number chosen by "\f"; -1: the default font
    int fontNumber = -1; // inside the font table: the entry being read
};

// One Reader serves one document: pos_ only moves forward, and the tables gather in the object as
// they are met.
class Reader {
public:
    // The bytes are viewed, not copied, so they must outlive the Reader.
    explicit Reader(QByteArrayView bytes) : in_(bytes) {}

    RtfDocument read()
    {
        // This bottom state lies under the document's own group. It keeps state() valid after the
        // last "}", which endParagraph below relies on.
        GroupState state;
        stack_.push_back(state);
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                stack_.push_back(stack_.back());
                // A new group in the font table is one font entry.
                if (stack_.back().destination == Destination::FontTable)
                    stack_.back().fontNumber = -1;
            } else if (c == '}') {
                ++pos_;
                // The state below the document's outer group stays: what follows it is not text.
                if (stack_.size() > 1)
                    closeGroup();
                // Only the bottom state is left once the document's group closes, so the bytes
                // after it are not read.
                if (stack_.size() == 1)
                    break;
            } else if (c == '\\') {
                ++pos_;
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Bare line ends only wrap the RTF source; paragraphs come from "\par" or an
                // escaped line end.
                ++pos_;
            } else {
                ++pos_;
                character(charOf(uchar(c), page_));
            }
        }
        // Keeps text that no "\par" ended, also when the input stops early. After a final "\par"
        // there are no runs left, so no extra empty paragraph appears.
        endParagraph(false);
        return document_;
    }

private:
    // The reference holds only until the next push or pop on stack_.
    GroupState &state() { return stack_.back(); }

    void closeGroup()
    {
        if (stack_.empty())
            return;
        // Copied before the pop because the font entry's number goes away with its state. This
        // catches an entry without its ";", as in "{\f1 Arial}"; after a ";" the name is already
        // stored and empty, so nothing is stored twice.
        const GroupState closed = stack_.back();
        stack_.pop_back();
        if (closed.destination == Destination::FontTable && closed.fontNumber >= 0 &&
            !fontName_.isEmpty())
            storeFont(closed.fontNumber);
    }

    void storeFont(int number)
    {
        // The name arrives with its terminator: "Arial;" is stored as "Arial". Clearing fontName_
        // afterwards is what tells closeGroup that the entry is done.
        QString name = fontName_.trimmed();
        if (name.endsWith(u';'))
            name.chop(1);
        fonts_.insert(number, name.trimmed());
        fontName_.clear();
    }

    void controlWord()
    {
        // pos_ stands just after the backslash; a backslash as the last byte gives nothing.
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (!std::isalpha(uchar(c))) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        // A word is letters, an optional "-", digits and one optional space: "\fs24 x" gives the
        // word "fs", the parameter 24 and the text "x".
        const qsizetype start = pos_;
        while (pos_ < in_.size() && std::isalpha(uchar(in_[pos_])))
            ++pos_;
        const QByteArrayView word = in_.sliced(start, pos_ - start);
        bool hasParameter = false;
        int parameter = 0;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        qint64 value = 0;
        while (pos_ < in_.size() && std::isdigit(uchar(in_[pos_]))) {
            hasParameter = true;
            // Stops growing at nine digits, at most 999999999, so the value fits an int even when
            // negated. Further digits are still consumed and do not turn into text.
            if (value < 100000000)
                value = value * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        parameter = int(negative ? -value : value);
        // One space belongs to the word as its delimiter; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        apply(word, hasParameter, parameter);
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\'': {
            // With fewer than two bytes left the escape is incomplete, and reading ends here.
            if (pos_ + 2 > in_.size()) {
                pos_ = in_.size();
                return;
            }
            bool ok = false;
            // "\'e9" gives the byte 0xE9, which is é in Windows-1252. Both bytes are consumed even
            // when they are not hexadecimal, and then no character results.
            const int byte = QByteArray(in_.sliced(pos_, 2).data(), 2).toInt(&ok, 16);
            pos_ += 2;
            if (ok)
                character(charOf(uchar(byte), page_));
            return;
        }
        case '*':
            // An optional destination: shown only when the reader knows it, and it knows none.
            state().destination = Destination::Skip;
            return;
        case '~':
            character(QChar(0x00A0));
            return;
        case '_':
            character(QChar(0x2011));
            return;
        case '-':
            return; // an optional hyphen
        case '\r':
        case '\n':
            // A backslash before a line end counts as "\par".
            endParagraph(true);
            return;
        case '\t':
            character(u'\t');
            return;
        default:
            character(QLatin1Char(c)); // "\\", "\{", "\}"
        }
    }

    void apply(QByteArrayView w, bool has, int p)
    {
        GroupState &s = state();
        // Inside a skipped group no word has any effect, not even "\ansicpg" or "\fonttbl"; only
        // the closing brace leads out of it.
        if (s.destination == Destination::Skip)
            return;
        if (w == "fonttbl") {
            s.destination = Destination::FontTable;
            return;
        }
        if (w == "colortbl") {
            s.destination = Destination::ColorTable;
            // Clears the components so that the first entry starts without a colour.
            red_ = green_ = blue_ = 0;
            colorSeen_ = false;
            return;
        }
        if (isSkippedDestination(w)) {
            s.destination = Destination::Skip;
            return;
        }
        if (s.destination == Destination::FontTable) {
            // In the font table "\f" names the entry being defined instead of choosing a font, so
            // this branch has to come before the general handling of "\f" below.
            if (w == "f" && has) {
                s.fontNumber = p;
                fontName_.clear();
            }
            return;
        }
        if (s.destination == Destination::ColorTable) {
            if (w == "red")
                red_ = p, colorSeen_ = true;
            else if (w == "green")
                green_ = p, colorSeen_ = true;
            else if (w == "blue")
                blue_ = p, colorSeen_ = true;
            return;
        }
        // Switches are on without a parameter or with a nonzero one: "\b" and "\b1" turn bold on,
        // "\b0" turns it off.
        const bool on = !has || p != 0;
        if (w == "par") {
            endParagraph(true);
        } else if (w == "line") {
            character(u'\n');
        } else if (w == "tab") {
            character(u'\t');
        } else if (w == "b") {
            s.format.bold = on;
        } else if (w == "i") {
            s.format.italic = on;
        } else if (w == "ul") {
            s.format.underline = on;
        } else if (w == "ulnone") {
            s.format.underline = false;
        } else if (w == "fs") {
            // The size comes in half points: "\fs21" is 10.5 points. Zero, negative or missing
            // sizes leave the current one.
            if (has && p > 0)
                s.format.pointSize = p / 2.0;
        } else if (w == "f") {
            if (has)
                s.font = p;
        } else if (w == "deff") {
            if (has)
                defaultFont_ = p;
        } else if (w == "cf") {
            // Entry 0 and numbers outside the table mean the automatic colour. The table must
            // already be read, since the number is resolved here and not kept.
            s.format.color = has && p > 0 && p < colors_.size() ? colors_[p] : -1;
        } else if (w == "plain") {
            s.format = RtfCharFormat();
            s.font = -1;
        } else if (w == "uc") {
            if (has && p >= 0)
                s.unicodeSkip = p;
        } else if (w == "u") {
            if (has) {
                character(QChar(char16_t(p < 0 ? p + 65536 : p)));
                skipSubstitute(s.unicodeSkip);
            }
        } else if (w == "ansicpg") {
            // The page applies to the bytes decoded from here on; any number other than 850 is
            // read as Windows-1252.
            page_ = p == 850 ? CodePage::Cp850 : CodePage::Windows1252;
        } else if (w == "pc" || w == "pca") {
            page_ = CodePage::Cp850;
        } else if (w == "lquote") {
            character(QChar(0x2018));
        } else if (w == "rquote") {
            character(QChar(0x2019));
        } else if (w == "ldblquote") {
            character(QChar(0x201C));
        } else if (w == "rdblquote") {
            character(QChar(0x201D));
        } else if (w == "bullet") {
            character(QChar(0x2022));
        } else if (w == "endash") {
            character(QChar(0x2013));
        } else if (w == "emdash") {
            character(QChar(0x2014));
        } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
            character(u' ');
        }
    }

    // Skips the characters that stand for a "\u" character in readers without Unicode: n
    // characters, where "\'xx" counts as one and a control word as one.
    void skipSubstitute(int n)
    {
        while (n > 0 && pos_ < in_.size()) {
            const char c = in_[pos_];
            // A substitute ends at its group's border. The brace is left for read(), or the stack
            // would no longer match the groups.
            if (c == '{' || c == '}')
                return;
            if (c == '\\') {
                if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
                    // Covers the backslash, the quote and two digits. In cut-off input this can
                    // pass the end, which the limit after the loop corrects.
                    pos_ += 4;
                } else {
                    ++pos_;
                    while (pos_ < in_.size() && std::isalpha(uchar(in_[pos_])))
                        ++pos_;
                    while (pos_ < in_.size() &&
                           (std::isdigit(uchar(in_[pos_])) || in_[pos_] == '-'))
                        ++pos_;
                    if (pos_ < in_.size() && in_[pos_] == ' ')
                        ++pos_;
                }
            } else if (c == '\r' || c == '\n') {
                // A bare line end is not a character, so it does not use up the count.
                ++pos_;
                continue;
            } else {
                ++pos_;
            }
            --n;
        }
        pos_ = std::min(pos_, in_.size());
    }

    void character(QChar ch)
    {
        GroupState &s = state();
        switch (s.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            // The ";" is added too, and storeFont takes it off again. Several entries in one group
            // work as well, since each ";" stores one.
            fontName_ += ch;
            if (ch == u';' && s.fontNumber >= 0)
                storeFont(s.fontNumber);
            return;
        case Destination::ColorTable:
            // Each ";" closes an entry: "\red255\green128\blue0;" appends 0xFF8000. An entry
            // without components, usually the first, appends -1, the automatic colour.
            if (ch == u';') {
                colors_.append(colorSeen_ ? (red_ << 16 | green_ << 8 | blue_) : -1);
                red_ = green_ = blue_ = 0;
                colorSeen_ = false;
            }
            return;
        case Destination::Text:
            break;
        }
        RtfCharFormat format = s.format;
        // Looked up for each character, so "\deff" may come before the font table. An unknown
        // number gives an empty name.
        format.font = fonts_.value(s.font >= 0 ? s.font : defaultFont_);
        // Characters arrive one by one; those with an equal format extend the last run, so control
        // words that change nothing do not split the text.
        if (!current_.runs.isEmpty() && current_.runs.last().format == format) {
            current_.runs.last().text += ch;
        } else {
            current_.runs.append({QString(ch), format});
        }
    }

    void endParagraph(bool explicitBreak)
    {
        // apply() already stops "\par" in tables and skipped groups, so this check serves the
        // escaped line end. The closing call from read() passes it even if the input ended inside
        // such a group.
        if (state().destination != Destination::Text && explicitBreak)
            return;
        // An explicit break keeps a paragraph without runs, which is how blank lines survive.
        if (explicitBreak || !current_.runs.isEmpty())
            document_.paragraphs.append(current_);
        current_ = RtfParagraph();
    }

    QByteArrayView in_;
    qsizetype pos_ = 0;
    std::vector<GroupState> stack_;
    RtfDocument document_;
    RtfParagraph current_;
    CodePage page_ = CodePage::Windows1252;
    QHash<int, QString> fonts_;
    QString fontName_;
    int defaultFont_ = 0;
    // Indexed by the "\cf" number, so automatic entries take a place as well.
    QList<int> colors_;
    // The components of the colour entry being read; colorSeen_ tells black from an entry that
    // names no colour.
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSeen_ = false;
};

// Works in a single pass, so the "&" of an inserted entity is not escaped again. Line breaks and
// tabs need their own markup because HTML would fold them into blanks.
QString escaped(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '<':
            out += u"&lt;";
            break;
        case '>':
            out += u"&gt;";
            break;
        case '&':
            out += u"&amp;";
            break;
        case '"':
            out += u"&quot;";
            break;
        case '\n':
            out += u"<br>";
            break;
        case '\t':
            out += u"&#9;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString RtfParagraph::text() const
{
    QString s;
    for (const RtfRun &r : runs)
        s += r.text;
    return s;
}

QString RtfDocument::plainText() const
{
    QStringList lines;
    for (const RtfParagraph &p : paragraphs)
        lines.append(p.text());
    return lines.join(u'\n');
}

QString RtfDocument::html() const
{
    QString out;
    for (const RtfParagraph &p : paragraphs) {
        out += u"<p>";
        for (const RtfRun &r : p.runs) {
            QStringList style;
            // The name stands in single quotes inside a double-quoted attribute, so either quote
            // in it would end the value early; both are removed, and "<" too.
            if (!r.format.font.isEmpty())
                style.append(
                    QStringLiteral("font-family:'%1'")
                        .arg(QString(r.format.font).remove(u'\'').remove(u'"').remove(u'<')));
            // QString::arg writes the number with "." whatever the locale, as CSS expects: 10.5
            // gives "10.5pt".
            style.append(QStringLiteral("font-size:%1pt").arg(r.format.pointSize));
            if (r.format.bold)
                style.append(QStringLiteral("font-weight:bold"));
            if (r.format.italic)
                style.append(QStringLiteral("font-style:italic"));
            if (r.format.underline)
                style.append(QStringLiteral("text-decoration:underline"));
            // Padded to six digits: 0x0000FF gives "#0000ff". The automatic colour writes no
            // style.
            if (r.format.color >= 0)
                style.append(
                    QStringLiteral("color:#%1").arg(r.format.color, 6, 16, QLatin1Char('0')));
            // Both values go in with one arg() call, so a "%1" or "%2" inside the text is not
            // taken for a place marker.
            out += QStringLiteral("<span style=\"%1\">%2</span>")
                       .arg(style.join(u"; "), escaped(r.text));
        }
        out += u"</p>\n";
    }
    return out;
}

bool isRtf(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && std::isspace(uchar(bytes[i])))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

RtfDocument readRtf(QByteArrayView bytes)
{
    if (isRtf(bytes))
        return Reader(bytes).read();
    // UTF-8 is tried first because accented text in a single-byte code page rarely forms valid
    // UTF-8; when decoding fails, the bytes are read again through toUnicode.
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8);
    QString text = toUtf16(bytes);
    if (toUtf16.hasError())
        text = toUnicode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    RtfDocument d;
    // Splitting an empty text would give one empty line, so empty input returns here with no
    // paragraphs.
    if (text.isEmpty())
        return d;
    // Empty lines stay as paragraphs without runs: "a\n\nb" gives three, and a final line end adds
    // an empty last one.
    for (const QString &line : text.split(u'\n')) {
        RtfParagraph p;
        if (!line.isEmpty())
            p.runs.append({line, RtfCharFormat()});
        d.paragraphs.append(p);
    }
    return d;
}

} // namespace text
