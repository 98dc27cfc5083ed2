// Cost of listing what large settings files hold: the sections of an INI file and the subkeys of
// a registry key, from 1,000 to 100,000 of them; both should grow in step with the count. Also a
// save of a program INI of usual size, which reads the file again and replaces it under its lock.
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_IniReadSections(benchmark::State &state)
{
    QString textOfFile;
    for (int i = 0; i < state.range(0); ++i)
        textOfFile += QStringLiteral("[Sección %1]\nclave=valor\n").arg(i);
    const text::IniFile ini = text::IniFile::fromText(textOfFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.readSections());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IniReadSections)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

static void BM_RegistryKeyNames(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("registro.reg"));
    {
        QFile f(store);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < state.range(0); ++i)
            f.write(
                QStringLiteral("[HKEY_CURRENT_USER\\Software\\Verozera\\Clave %1]\n\"v\"=\"1\"\n")
                    .arg(i)
                    .toUtf8());
    }
    reg::Registry::setStoreFiles(store);
    reg::Registry r(reg::RootKey::CurrentUser);
    r.openKeyReadOnly(QStringLiteral("\\Software\\Verozera"));
    for (auto _ : state)
        benchmark::DoNotOptimize(r.keyNames());
    state.SetComplexityN(state.range(0));
    reg::Registry::setStoreFiles({});
}
BENCHMARK(BM_RegistryKeyNames)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

static void BM_IniSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Quantoria.ini"));
    {
        text::IniFile ini(file);
        for (int i = 0; i < 200; ++i)
            ini.writeString(QStringLiteral("Sección %1").arg(i / 20),
                            QStringLiteral("Clave %1").arg(i), QStringLiteral("valor"));
        ini.updateFile();
    }
    int n = 0;
    for (auto _ : state) {
        text::IniFile ini(file);
        ini.writeInteger(QStringLiteral("Sección 0"), QStringLiteral("Contador"), ++n);
        if (!ini.updateFile())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_IniSave)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
