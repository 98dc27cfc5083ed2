// What the preview and print tests of listings share: a listing of one record per page, whose
// before-print handler starts its data over and notes the preview print flag, and the jobs its
// prints send, caught instead of reaching a printer.
#pragma once

#include "platform/report/preview.h"
#include "platform/report/print.h"
#include "platform/report/report.h"

#include <QList>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

namespace rprueba {

// Prints "Registro n" for the record being printed.
class Registro : public report::Control {
public:
    const int *registro = nullptr;
    void print(report::Page &page, QPointF origin, const report::PrintContext &) override
    {
        report::TextItem t;
        t.rect = geometry.translated(origin);
        t.lines = {QStringLiteral("Registro %1").arg(*registro)};
        t.font = QFont(QStringLiteral("Liberation Sans"), 14);
        page.items.push_back(t);
    }
};

// A listing titled "Listado de prueba" of `registros` records, one a page, laid out once when
// made. `fallo` (from 1) makes that record's fetch throw.
struct ListadoPrueba {
    report::Report r;
    int registro = 0;
    int registros = 0;
    int fallo = 0;
    int preparaciones = 0;
    QList<bool> bandera; // the preview print flag at each preparation

    explicit ListadoPrueba(int paginas) : registros(paginas)
    {
        r.title = QStringLiteral("Listado de prueba");
        r.setup.margins = QMarginsF(15, 15, 15, 15);
        r.detail = std::make_unique<report::Band>();
        r.detail->height = 250;
        auto *c = r.detail->add<Registro>();
        c->registro = &registro;
        c->geometry = QRectF(0, 0, 120, 10);
        r.beforePrint = [this] {
            registro = 0;
            ++preparaciones;
            bandera.append(report::previewPrinting());
        };
        r.needData = [this] {
            ++registro;
            if (registro == fallo)
                throw std::runtime_error("No se puede leer el registro.");
            return registro <= registros;
        };
        r.prepare();
    }
};

// The texts of the pages, in order.
inline QStringList Textos(const std::vector<report::Page> &paginas)
{
    QStringList textos;
    for (const report::Page &p : paginas)
        for (const auto &item : p.items)
            if (const auto *t = std::get_if<report::TextItem>(&item))
                textos += t->lines.join(u' ');
    return textos;
}

// The texts of the listing's pages of these records.
inline QStringList Registros(std::initializer_list<int> numeros)
{
    QStringList l;
    for (int n : numeros)
        l += QStringLiteral("Registro %1").arg(n);
    return l;
}

// The jobs report prints send while it lives, each as the texts of its pages, with its settings.
struct Trabajos {
    QList<QStringList> paginas;
    std::vector<report::PrintSettings> ajustes;
    QString rechazo; // refuse every job with this reason when not empty
    report::PrintOutput anterior;

    Trabajos()
    {
        anterior = report::setPrintOutput([this](const std::vector<report::Page> &p,
                                                 const report::PrintSettings &s, QString *error) {
            if (!rechazo.isEmpty()) {
                *error = rechazo;
                return 0;
            }
            paginas.append(Textos(p));
            ajustes.push_back(s);
            return int(paginas.size());
        });
    }
    ~Trabajos() { report::setPrintOutput(std::move(anterior)); }
    Trabajos(const Trabajos &) = delete;
    Trabajos &operator=(const Trabajos &) = delete;
};

} // namespace rprueba
