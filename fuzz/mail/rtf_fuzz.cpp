// libFuzzer target: any bytes as an e-mail body in RTF. Reading gives text whose plain and HTML
// forms can be made; the HTML never holds a "<" of the text unescaped. Never a crash, a hang or a
// read outside the bytes.
#include "platform/text/rtf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const text::RtfDocument d = text::readRtf(bytes);
    const QString plain = d.plainText();
    const QString html = d.html();
    if (plain.contains(u'<') && html.count(u'<') != html.count(QLatin1String("<p>")) * 2 +
                                                        html.count(QLatin1String("<span")) * 2 +
                                                        html.count(QLatin1String("<br>"))) {
        std::fprintf(stderr, "fuzz_rtf: a \"<\" of the text reached the HTML\n");
        std::abort();
    }
    return 0;
}
