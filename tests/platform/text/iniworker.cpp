// Another process saving the same INI file, for the sharing tests:
//
//   iniworker FILE TAG N    N saves into section "Proceso TAG": save i sets "k<i>" to "TAG <i> ñ",
//                           and every seventh save also sets "t<i>" and deletes the "t" key set
//                           seven saves before. The even saves go through a fresh IniFile, the odd
//                           ones through one IniFile kept since the start, whose file others have
//                           replaced meanwhile.
//
// A failed save prints "error TEXT" and exits with 2.
#include "platform/text/inifile.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const int n = std::atoi(argv[3]);
    const QString section = QStringLiteral("Proceso ") + tag;
    text::IniFile held(file);
    for (int i = 1; i <= n; ++i) {
        text::IniFile fresh(file);
        text::IniFile &ini = i % 2 ? held : fresh;
        ini.writeString(section, QStringLiteral("k%1").arg(i),
                        QStringLiteral("%1 %2 ñ").arg(tag).arg(i));
        if (i % 7 == 0) {
            ini.writeString(section, QStringLiteral("t%1").arg(i), QStringLiteral("temporal"));
            ini.deleteKey(section, QStringLiteral("t%1").arg(i - 7));
        }
        if (!ini.updateFile()) {
            std::printf("error %s\n", ini.errorString().toUtf8().constData());
            return 2;
        }
    }
    return 0;
}
