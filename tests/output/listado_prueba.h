// A listing of the tests: sales rows (date, customer, amount) from a list in memory, with the
// title block of a company and an activity, shaded rows, a column header that opens its own
// table, and the running total in the page footer and in the page's footer row.
#pragma once

#include "output/listado.h"

#include "core/serviciosventanas.h"

#include <QTabBar>
#include <QWidget>

#include <memory>
#include <vector>

namespace lprueba {

struct Fila {
    QString fecha;
    QString cliente;
    double importe;
};

// The rows of the tests' listing: accents, "€", "<" in a name, a negative amount.
inline std::vector<Fila> FilasDePrueba()
{
    return {
        {QStringLiteral("02/01/2026"), QStringLiteral("Comercial Pérez"), 1210.5},
        {QStringLiteral("03/01/2026"), QStringLiteral("Muñoz <Hermanos> S.L."), 99.99},
        {QStringLiteral("05/01/2026"), QStringLiteral("Peñalver € Cía"), -12.5},
        {QStringLiteral("07/01/2026"), QString(), 0.01},
    };
}

// `n` rows of one customer each ("Cliente 0001"...), the amount n euros and n cents.
inline std::vector<Fila> FilasNumeradas(int n)
{
    std::vector<Fila> filas;
    for (int i = 1; i <= n; ++i)
        filas.push_back({QStringLiteral("%1/02/2026").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                         QStringLiteral("Cliente %1").arg(i, 4, 10, QLatin1Char('0')),
                         i + i / 100.0});
    return filas;
}

inline QString Importe(double v) { return QString::number(v, 'f', 2).replace(u'.', u','); }

class TLVentas : public TListadoAct {
public:
    std::vector<Fila> filas;
    int actual = -1;
    int preparaciones = 0;
    int finales = 0; // after-run calls
    TQRLabel *Fecha, *Cliente, *ImporteL, *TotalL;

    explicit TLVentas(std::vector<Fila> f) : filas(std::move(f))
    {
        title = QStringLiteral("Ventas: <enero> / 2026");
        AsignarParametros(QStringLiteral("Desde el \\01/01/2026\\ hasta el \\31/01/2026\\.\n"
                                         "Clientes: \\todos\\"));
        auto etiqueta = [](report::Band *b, QRectF r, int alineacion = 0) {
            TQRLabel *l = b->add<TQRLabel>();
            l->geometry = r;
            l->Font = QFont(QStringLiteral("Arial"), 10);
            l->Alineacion = alineacion;
            return l;
        };
        etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 30, 5))->Caption = QStringLiteral("Fecha");
        etiqueta(ColumnHeaderBand1, QRectF(32, 0.5, 110, 5))->Caption = QStringLiteral("Cliente");
        etiqueta(ColumnHeaderBand1, QRectF(150, 0.5, 40, 5), 1)->Caption =
            QStringLiteral("Importe");
        Fecha = etiqueta(DetailBand1, QRectF(0, 0.5, 30, 4.5));
        Cliente = etiqueta(DetailBand1, QRectF(32, 0.5, 110, 4.5));
        ImporteL = etiqueta(DetailBand1, QRectF(150, 0.5, 40, 4.5), 1);
        TotalL = etiqueta(PageFooterBand1, QRectF(100, 1, 90, 5), 1);
        needData = [this] {
            ++actual;
            const bool hay = actual < int(filas.size());
            if (hay)
                Totales[1] += filas[size_t(actual)].importe;
            return HayMasDatos(hay);
        };
        DetailBand1->beforePrint = [this](const report::PrintContext &) {
            const Fila &f = filas[size_t(actual)];
            Fecha->Caption = f.fecha;
            Cliente->Caption = f.cliente;
            ImporteL->Caption = Importe(f.importe);
            // Every other row shaded.
            DetailBand1->color = actual % 2 ? QColor(0xe0, 0xe0, 0xe0) : QColor();
            return true;
        };
        PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
            TotalL->Caption = QStringLiteral("Total: ") + Importe(Totales[1]);
            return true;
        };
        afterRun = [this] { ++finales; };
    }

    bool Preparar() override
    {
        TListado::Preparar();
        ++preparaciones;
        actual = -1;
        expectedDetails = int(filas.size());
        return !filas.empty();
    }

    QString EstiloHTML() override { return QStringLiteral("    #r {color:red}"); }
    QString CabeceraHTML() override
    {
        return QStringLiteral("<table WIDTH=100% BORDER=0 CELLSPACING=0 CELLPADDING=2>\r\n"
                              "<TR><TH>Fecha</TH><TH>Cliente</TH><TH ID=d>Importe</TH></TR>");
    }
    QString DetalleHTML() override
    {
        const Fila &f = filas[size_t(actual)];
        return FormatoHTML(QStringLiteral("<TR%x><TD>%s</TD><TD>%c</TD><TD ID=d>%s</TD></TR>"),
                           {actual % 2 ? QStringLiteral(" ID=g") : QString(), f.fecha, f.cliente,
                            Importe(f.importe)});
    }
    QString PieHTML() override
    {
        return FilaRayaHTML(3) + QStringLiteral("\r\n") +
               FormatoHTML(QStringLiteral("<TR><TD COLSPAN=2><B>Total</B></TD>"
                                          "<TD ID=d><B>%s</B></TD></TR>"),
                           {Importe(Totales[1])});
    }
};

// The main window of the tests: its caption names the company, its tab the activity.
struct Principal {
    QWidget ventana;
    QTabBar *pestanas;
    Principal()
    {
        ventana.setWindowTitle(QStringLiteral("Quantoria - [Comercial Ñandú & Hijos]"));
        pestanas = new QTabBar(&ventana);
        pestanas->setObjectName(QStringLiteral("TabControl1"));
        pestanas->addTab(QStringLiteral("Tienda"));
        pestanas->addTab(QStringLiteral("Taller de reparación"));
        pestanas->setCurrentIndex(1);
        FijarVentanaPrincipal(&ventana);
    }
    ~Principal() { FijarVentanaPrincipal(nullptr); }
};

} // namespace lprueba
