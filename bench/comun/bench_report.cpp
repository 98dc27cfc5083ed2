#include "bench/comun/bench_report.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace benchreport {

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &r : runs) {
        if (r.run_type == Run::RT_Iteration && !r.error_occurred)
            seconds_[r.run_name.function_name] =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::seconds(const std::string &name) const
{
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second;
}

double RatioReporter::printRatio(const char *label, const std::string &ours,
                                 const std::string &theirs, const char *note) const
{
    const double a = seconds(ours);
    const double b = seconds(theirs);
    if (a <= 0 || b <= 0)
        return 0;
    std::printf("  %-34s %6.2f  %s\n", label, a / b, note);
    return a / b;
}

namespace {
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray wanted(key);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

long peakKb() { return statusKb("VmHWM:"); }
long currentKb() { return statusKb("VmRSS:"); }

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

int takeIntOption(int &argc, char **argv, const char *nombre, int porDefecto)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], nombre) == 0) {
            const int valor = std::atoi(argv[i + 1]);
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            return valor;
        }
    return porDefecto;
}

} // namespace benchreport
