// libFuzzer target: any bytes as a message file of the outbox. Reading it back must not fail
// badly; a message read is written again and read back with the same subject, recipients and
// attachments. Never a crash, a hang or a read outside the bytes.
#include "platform/mail/message.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_mime: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto m = mail::fromMime(bytes);
    if (!m)
        return 0;
    mail::Message limpio = *m;
    QStringList to;
    for (const QString &a : m->to)
        if (mail::isAddress(a))
            to.append(a);
    limpio.to = to;
    const auto otra = mail::fromMime(mail::toMime(limpio));
    check(bool(otra), "a message written could not be read");
    check(otra->subject == mail::headerText(limpio.subject), "the subject changed");
    check(otra->to == limpio.to, "the recipients changed");
    check(otra->attachments.size() == limpio.attachments.size(), "an attachment was lost");
    for (qsizetype i = 0; i < otra->attachments.size(); ++i)
        check(otra->attachments[i].data == limpio.attachments[i].data, "an attachment changed");
    return 0;
}
