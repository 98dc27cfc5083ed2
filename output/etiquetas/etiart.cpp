#include "output/etiquetas/etiart.h"

#include "core/basico.h"
#include "core/combogrid.h"
#include "core/cursorespera.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/muestrascolor.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kGenerica = QStringLiteral("(Genérica)");

QPushButton *Boton(const char *nombre, const QString &texto, QWidget *padre)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    b->setMinimumSize(81, 25);
    return b;
}

QLineEdit *Edit(const char *nombre, int largo, QWidget *padre, bool mayusculas = false)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setMaxLength(largo);
    if (mayusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            if (t != t.toUpper()) {
                const int cursor = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(cursor);
            }
        });
    return e;
}

QLineEdit *EditCopias(const char *nombre, QWidget *padre)
{
    QLineEdit *e = Edit(nombre, 4, padre);
    e->setText(QStringLiteral("1"));
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    QObject::connect(e, &QLineEdit::editingFinished, e, [e] {
        if (TextoAEntero(e->text()) <= 0)
            e->setText(QStringLiteral("1"));
    });
    return e;
}

TRBase *Busqueda(QLineEdit *edit, TArchivo archivo, const char *devuelve, const char *indice)
{
    auto *b = new TRBase(edit->parentWidget());
    b->setArchivo(archivo);
    b->setDevuelve(QString::fromLatin1(devuelve));
    b->setIndice(QString::fromLatin1(indice));
    b->setCampoEdit(edit);
    return b;
}

QHBoxLayout *ConBoton(QWidget *edit, QWidget *boton)
{
    auto *h = new QHBoxLayout;
    h->setSpacing(0);
    h->addWidget(edit, 1);
    h->addWidget(boton);
    return h;
}

QString Texto(const db::Table &t, const char *campo)
{
    const db::Field *f = t.findField(QString::fromLatin1(campo));
    return f ? f->asString().trimmed() : QString();
}

QString Copias(const QLineEdit *edit)
{
    const qint64 n = TextoAEntero(edit->text());
    return QString::number(n > 0 ? n : 1);
}

template <class F>
void Mostrando(F &&f)
{
    try {
        f();
    } catch (...) {
        MostrarFallo();
    }
}

void Rellenar(QComboBox *combo, const QStringList &lista)
{
    QStringList actual;
    for (int i = 0; i < combo->count(); ++i)
        actual << combo->itemText(i);
    if (actual != lista) {
        combo->clear();
        combo->addItems(lista);
    }
    combo->setCurrentIndex(-1);
}

} // namespace

TVEtiArt::TVEtiArt(QWidget *parent)
        : TVEtiquetador(parent),
          Formato(QStringLiteral("Etiqueta de articulo"), CatalogoEtiquetaArticulo())
{
    setObjectName(QStringLiteral("VEtiArt"));
    setWindowTitle(QStringLiteral("Etiquetas de artículos"));
    setProperty("HelpContext", 590);
    Nombre = QStringLiteral("artículo");

    RadioGroupTarifa = new QGroupBox(QStringLiteral("Tarifa"), Panel1);
    RadioGroupTarifa->setObjectName(QStringLiteral("RadioGroupTarifa"));
    auto *tarifas = new QHBoxLayout(RadioGroupTarifa);
    for (int i = 0; i < 3; ++i) {
        RadioTarifa[i] =
            new QRadioButton(QStringLiteral("Tarifa &%1").arg(i + 1), RadioGroupTarifa);
        tarifas->addWidget(RadioTarifa[i]);
    }
    RadioTarifa[0]->setChecked(true);
    static_cast<QVBoxLayout *>(Panel1->layout())->insertWidget(0, RadioGroupTarifa);

    // "Uno"
    auto *uno = new QGridLayout(TabSheet1);
    EditCodigo = Edit("EditCodigo", 14, TabSheet1, true);
    RBaseCodigo = Busqueda(EditCodigo, arArticulos, "CODIGO", "CODIGO");
    EditDescripcion = Edit("EditDescripcion", 100, TabSheet1);
    RBaseDescripcion = Busqueda(EditDescripcion, arArticulos, "DESCRIPCIO", "DESCRIPCIO");
    EditPVP = Edit("EditPVP", 30, TabSheet1);
    LabelTalla = new QLabel(QStringLiteral("&Talla"), TabSheet1);
    ComboTalla = new QComboBox(TabSheet1);
    ComboTalla->setObjectName(QStringLiteral("ComboTalla"));
    LabelTalla->setBuddy(ComboTalla);
    LabelColor = new QLabel(QStringLiteral("Colo&r"), TabSheet1);
    ComboColor = new TComboColor(TabSheet1);
    ComboColor->setObjectName(QStringLiteral("ComboColor"));
    LabelColor->setBuddy(ComboColor);
    EditCopias1 = EditCopias("EditCopias1", TabSheet1);
    BtnSeleccionar = Boton("BtnSeleccionar", QStringLiteral("Seleccionar"), TabSheet1);
    BtnSeleccionar->setEnabled(false);
    auto etiqueta = [](const QString &texto, QWidget *buddy, QWidget *padre) {
        auto *l = new QLabel(texto, padre);
        l->setBuddy(buddy);
        return l;
    };
    uno->addWidget(etiqueta(QStringLiteral("Códi&go"), EditCodigo, TabSheet1), 0, 0);
    uno->addLayout(ConBoton(EditCodigo, RBaseCodigo), 0, 1);
    uno->addWidget(etiqueta(QStringLiteral("&P.V.P."), EditPVP, TabSheet1), 0, 2);
    uno->addWidget(EditPVP, 0, 3);
    uno->addWidget(etiqueta(QStringLiteral("D&escripción"), EditDescripcion, TabSheet1), 1, 0);
    uno->addLayout(ConBoton(EditDescripcion, RBaseDescripcion), 1, 1, 1, 3);
    uno->addWidget(LabelTalla, 2, 0);
    uno->addWidget(ComboTalla, 2, 1);
    uno->addWidget(LabelColor, 2, 2);
    uno->addWidget(ComboColor, 2, 3);
    uno->addWidget(etiqueta(QStringLiteral("C&opias"), EditCopias1, TabSheet1), 3, 0);
    uno->addWidget(EditCopias1, 3, 1);
    uno->addWidget(BtnSeleccionar, 3, 3);

    // "Rango"
    auto *rango = new QGridLayout(TabSheet2);
    EditDesde = Edit("EditDesde", 14, TabSheet2, true);
    EditHasta = Edit("EditHasta", 14, TabSheet2, true);
    EditHasta->setText(QStringLiteral("ZZZ"));
    EditFamilia = new QComboBox(TabSheet2);
    EditFamilia->setObjectName(QStringLiteral("EditFamilia"));
    EditFamilia->setEditable(true);
    EditFamilia->lineEdit()->setMaxLength(14);
    EditProveedor = Edit("EditProveedor", 40, TabSheet2);
    RBaseProveedor = Busqueda(EditProveedor, arProveedores, "NOMBRE", "CODIGO");
    EditCopias2 = EditCopias("EditCopias2", TabSheet2);
    BtnRango = Boton("BtnRango", QStringLiteral("&Buscar"), TabSheet2);
    rango->addWidget(etiqueta(QStringLiteral("D&esde"), EditDesde, TabSheet2), 0, 0);
    rango->addWidget(EditDesde, 0, 1);
    rango->addWidget(etiqueta(QStringLiteral("&Hasta"), EditHasta, TabSheet2), 1, 0);
    rango->addWidget(EditHasta, 1, 1);
    rango->addWidget(etiqueta(QStringLiteral("&Familia"), EditFamilia, TabSheet2), 0, 2);
    rango->addWidget(EditFamilia, 0, 3);
    rango->addWidget(etiqueta(QStringLiteral("&Provee."), EditProveedor, TabSheet2), 1, 2);
    rango->addLayout(ConBoton(EditProveedor, RBaseProveedor), 1, 3);
    rango->addWidget(etiqueta(QStringLiteral("C&opias"), EditCopias2, TabSheet2), 2, 0);
    rango->addWidget(EditCopias2, 2, 1);
    rango->addWidget(BtnRango, 2, 3);

    // "Recientes"
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *recientes = new QGridLayout(TabSheet3);
    EditDia = Edit("EditDia", 10, TabSheet3);
    EditDia->setText(FechaATexto(Hoy()));
    RFecha1 = new TRFecha(TabSheet3);
    RFecha1->setCampoEdit(EditDia);
    RadioGroupDoc = new QGroupBox(QStringLiteral("Documentos"), TabSheet3);
    RadioGroupDoc->setObjectName(QStringLiteral("RadioGroupDoc"));
    auto *docs = new QHBoxLayout(RadioGroupDoc);
    const QString nombres[3] = {QStringLiteral("&Gastos"), QStringLiteral("&Pedidos"),
                                QStringLiteral("Amb&os")};
    for (int i = 0; i < 3; ++i) {
        RadioDoc[i] = new QRadioButton(nombres[i], RadioGroupDoc);
        docs->addWidget(RadioDoc[i]);
    }
    RadioDoc[2]->setChecked(true);
    BtnRecientes = Boton("BtnRecientes", QStringLiteral("&Buscar"), TabSheet3);
    recientes->addWidget(etiqueta(QStringLiteral("D&esde el día"), EditDia, TabSheet3), 0, 0);
    recientes->addLayout(ConBoton(EditDia, RFecha1), 0, 1);
    recientes->addWidget(RadioGroupDoc, 1, 0, 1, 2);
    recientes->addWidget(BtnRecientes, 1, 2);
    PageControl1->addTab(TabSheet3, QStringLiteral("Recientes"));

    BtnImprimir = Boton("BtnImprimir", QStringLiteral("&Imprimir"), Panel1);
    BtnConfigurar = Boton("BtnConfigurar", QStringLiteral("Config&urar"), Panel1);
    BotonesPie->insertWidget(0, BtnImprimir);
    BotonesPie->insertWidget(1, BtnConfigurar);

    // Price and copies right-aligned, colours as swatch and name, 2 pixels from the edge.
    for (TRejillaEtiquetas *g : {StringGrid1, StringGrid2}) {
        g->setOnDrawCell([this, g](QPainter &p, int col, int row, const QRect &rect, bool) {
            const bool precio = col == columnas_.Precio() || col == columnas_.Copias();
            const bool color = col == columnas_.Color();
            if (!precio && !color)
                return false;
            const bool elegido = g->selectionModel()->isSelected(g->model()->index(row, col));
            const QPalette &paleta = g->palette();
            p.fillRect(rect, paleta.brush(elegido ? QPalette::Highlight : QPalette::Base));
            p.setPen(paleta.color(elegido ? QPalette::HighlightedText : QPalette::Text));
            const QString texto = g->Cells(col, row);
            if (color) {
                if (!texto.trimmed().isEmpty())
                    DibujarTextoColor(p, rect, texto, NombreColor(texto));
            } else {
                p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, texto);
            }
            return true;
        });
    }

    connect(EditCodigo, &QLineEdit::textChanged, this, [this] { ActualizarSeleccionar(); });
    connect(EditDescripcion, &QLineEdit::textChanged, this, [this] { ActualizarSeleccionar(); });
    connect(EditPVP, &QLineEdit::textChanged, this, [this] { ActualizarSeleccionar(); });
    connect(EditCodigo, &QLineEdit::editingFinished, this,
            [this] { Mostrando([this] { RefrescarListas(); }); });
    connect(RBaseCodigo, &TRBase::OnSelecciona, this,
            [this] { Mostrando([this] { ArticuloElegido(true); }); });
    connect(RBaseDescripcion, &TRBase::OnSelecciona, this,
            [this] { Mostrando([this] { ArticuloElegido(false); }); });
    connect(BtnSeleccionar, &QPushButton::clicked, this,
            [this] { Mostrando([this] { Seleccionar(); }); });
    connect(BtnRango, &QPushButton::clicked, this,
            [this] { Mostrando([this] { BuscarRango(); }); });
    connect(BtnRecientes, &QPushButton::clicked, this,
            [this] { Mostrando([this] { BuscarRecientes(); }); });
    connect(EditDia, &QLineEdit::textChanged, this, [this] {
        BtnRecientes->setEnabled(!NormalizarFecha(EditDia->text(), false).isEmpty());
    });
    connect(BtnImprimir, &QPushButton::clicked, this,
            [this] { Mostrando([this] { Imprimir(); }); });
    connect(BtnConfigurar, &QPushButton::clicked, this,
            [this] { Mostrando([this] { Configurar(); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (QWidget *pagina = PageControl1->currentWidget())
            pagina->setFocus();
    });
    Disponer();
    Limpiar();
}

TVEtiArt::~TVEtiArt() { Formato.Reiniciar(); }

int TVEtiArt::Tarifa() const
{
    for (int i = 0; i < 3; ++i)
        if (RadioTarifa[i]->isChecked())
            return i + 1;
    return 1;
}

void TVEtiArt::Disponer()
{
    const TColumnasArticulo nuevas = TColumnasArticulo::DeLaEmpresa();
    if (dispuesto_ && nuevas == columnas_)
        return;
    dispuesto_ = true;
    columnas_ = nuevas;
    QList<int> anchos{64, 284};
    QStringList titulos{QString(), QString()};
    auto anadir = [&](int ancho, const QString &titulo) {
        anchos[1] -= ancho + 1;
        anchos << ancho;
        titulos << titulo;
    };
    if (columnas_.Tallas)
        anadir(54, QStringLiteral("Talla"));
    if (columnas_.Colores)
        anadir(80, QStringLiteral("Color"));
    if (columnas_.Lotes)
        anadir(135, QStringLiteral("Lote y caducidad"));
    anchos << 80 << 17;
    Columnas(anchos, titulos);
    for (TRejillaEtiquetas *g : {StringGrid1, StringGrid2}) {
        for (int c = 0; c < g->ColCount(); ++c)
            g->setTipoColumna(c, c == columnas_.Talla() ? 21 : 0);
        g->Vaciar();
    }
    setColumnaCopias(columnas_.Copias());
    LabelTalla->setText(columnas_.Lotes ? QStringLiteral("Lo&te") : QStringLiteral("&Talla"));
    ComboTalla->setMinimumWidth(columnas_.Lotes ? 245 : 65);
    LabelTalla->setVisible(columnas_.Tallas || columnas_.Lotes);
    ComboTalla->setVisible(columnas_.Tallas || columnas_.Lotes);
    LabelColor->setVisible(columnas_.Colores);
    ComboColor->setVisible(columnas_.Colores);
    Limpiar();
}

void TVEtiArt::AlMostrar()
{
    Disponer();
    const QString familia = EditFamilia->currentText();
    EditFamilia->clear();
    EditFamilia->addItems(ListaFamilias);
    EditFamilia->setEditText(familia);
    Mostrando([this] { Formato.Sugerencias(BtnImprimir, BtnConfigurar); });
}

void TVEtiArt::Limpiar()
{
    TVEtiquetador::Limpiar();
    BtnImprimir->setEnabled(false);
}

void TVEtiArt::SeleccionCambiada() { BtnImprimir->setEnabled(BitBtn7->isEnabled()); }

void TVEtiArt::FocoEn(QWidget *control)
{
    TVEtiquetador::FocoEn(control);
    if (Dentro(control, GroupBox4) && BtnImprimir->isEnabled())
        BtnImprimir->setDefault(true);
    else if (Dentro(control, TabSheet2))
        BtnRango->setDefault(true);
    else if (Dentro(control, TabSheet3) && BtnRecientes->isEnabled())
        BtnRecientes->setDefault(true);
}

void TVEtiArt::AbrirTabla()
{
    Tabla.close();
    Tabla.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("DESCRIPCIO"),
               db::Table::Access::ReadOnly);
}

QString TVEtiArt::Precio(const db::Table &articulos) const
{
    return FormatoImporte(moEuros, PrecioArticulo(articulos, Tarifa()));
}

void TVEtiArt::ActualizarSeleccionar()
{
    BtnSeleccionar->setEnabled(!EditCodigo->text().trimmed().isEmpty() &&
                               !EditDescripcion->text().trimmed().isEmpty() &&
                               !EditPVP->text().trimmed().isEmpty());
    if (BtnSeleccionar->isEnabled())
        BtnSeleccionar->setDefault(true);
}

void TVEtiArt::RefrescarListas()
{
    const QString codigo = EditCodigo->text().trimmed();
    if (codigo == listasDe_ && (ComboTalla->count() > 0 || ComboColor->count() > 0))
        return;
    listasDe_ = codigo;
    QStringList lista;
    if (columnas_.Tallas || columnas_.Lotes) {
        ListaTallasColores(codigo, true, lista);
        Rellenar(ComboTalla, lista);
    }
    if (columnas_.Colores) {
        lista.clear();
        ListaTallasColores(codigo, false, lista);
        Rellenar(ComboColor, lista);
    }
}

void TVEtiArt::ArticuloElegido(bool porCodigo)
{
    const CierreTabla cierre{Tabla};
    AbrirTabla();
    if (porCodigo)
        Tabla.setIndexName(QStringLiteral("CODIGO"));
    const QString buscado = porCodigo ? EditCodigo->text() : EditDescripcion->text();
    if (!Tabla.findKey({buscado}))
        return;
    EditCodigo->setText(Texto(Tabla, "CODIGO"));
    EditDescripcion->setText(Texto(Tabla, "DESCRIPCIO"));
    EditPVP->setText(Precio(Tabla));
    listasDe_ = QStringLiteral("\x01"); // the lists are read again
    RefrescarListas();
    if (columnas_.Tallas || columnas_.Lotes)
        ComboTalla->setFocus();
    else if (columnas_.Colores)
        ComboColor->setFocus();
    else
        EditCopias1->setFocus();
}

void TVEtiArt::Seleccionar()
{
    if (!BtnSeleccionar->isEnabled())
        return;
    QStringList fila{EditCodigo->text().trimmed(), EditDescripcion->text().trimmed()};
    if (columnas_.Tallas || columnas_.Lotes) {
        QString talla = ComboTalla->currentText();
        if (talla == kGenerica)
            talla = TallaGenerica;
        fila << talla;
    }
    if (columnas_.Colores)
        fila << ComboColor->currentText().right(7);
    fila << EditPVP->text().trimmed() << Copias(EditCopias1);
    AgregarFila(fila);
    EditCodigo->clear();
    EditDescripcion->clear();
    EditPVP->clear();
    RefrescarListas();
    StringGrid2->SeleccionarPrimeraFila();
    RotularSeleccionados();
    ActualizarBotonesListas();
    SeleccionCambiada();
    BtnImprimir->setDefault(true);
}

void TVEtiArt::BuscarRango()
{
    const TCursorEspera espera;
    const CierreTabla cierre{Tabla};
    AbrirTabla();
    Tabla.setIndexName(QStringLiteral("CODIGO"));
    const QString desde = EditDesde->text();
    const QString hasta = EditHasta->text();
    Tabla.setRange(desde.isEmpty() ? QVariantList{} : QVariantList{desde},
                   hasta.isEmpty() ? QVariantList{} : QVariantList{hasta});
    const QString familia = NormalizarBusqueda(EditFamilia->currentText().left(14).trimmed());
    const QString proveedor = NormalizarBusqueda(EditProveedor->text().trimmed());
    const QString copias = Copias(EditCopias2);
    EmpezarBusqueda();
    for (; !Tabla.eof(); Tabla.next()) {
        if (!familia.isEmpty() && NormalizarBusqueda(Texto(Tabla, "FAMILIA")) != familia)
            continue;
        if (!proveedor.isEmpty() && NormalizarBusqueda(Texto(Tabla, "PROVEEDOR")) != proveedor)
            continue;
        QStringList fila{Texto(Tabla, "CODIGO"), Texto(Tabla, "DESCRIPCIO")};
        for (int i = 2; i < columnas_.Precio(); ++i)
            fila << QString();
        fila << Precio(Tabla) << copias;
        AgregarDisponible(fila);
    }
    MostrarDisponibles();
}

void TVEtiArt::BuscarRecientes()
{
    const QDate dia = TextoAFecha(NormalizarFecha(EditDia->text(), true));
    if (!dia.isValid())
        return;
    const TCursorEspera espera;
    QString letras = QStringLiteral("GD");
    if (RadioDoc[0]->isChecked())
        letras = QStringLiteral("G");
    else if (RadioDoc[1]->isChecked())
        letras = QStringLiteral("D");
    db::Table lineas;
    const CierreTabla cierreLineas{lineas};
    const CierreTabla cierreArticulos{Tabla};
    lineas.open(DirDatos, QStringLiteral("CONTENI") + DigitoActividad + QStringLiteral(".DBF"),
                QStringLiteral("RFALIN"), db::Table::Access::ReadOnly);
    AbrirTabla();
    Tabla.setIndexName(QStringLiteral("CODIGO"));
    const db::Field &rfalin = lineas.fieldByName(QStringLiteral("RFALIN"));
    const db::Field &fecha = lineas.fieldByName(QStringLiteral("FECHA"));
    const db::Field &cantidad = lineas.fieldByName(QStringLiteral("CANTIDAD"));
    const db::Field &valeStock = lineas.fieldByName(QStringLiteral("VALESTOCK"));
    const db::Field &codigo = lineas.fieldByName(QStringLiteral("CODIGO"));
    const db::Field *ctc = lineas.findField(QStringLiteral("CTC"));
    const db::Field *lote = lineas.findField(QStringLiteral("LOTE"));
    const db::Field *caducidad = lineas.findField(QStringLiteral("CADUCIDAD"));
    EmpezarBusqueda();
    for (QChar letra : letras) {
        // The letter alone, blank-padded, comes before every line of its documents.
        lineas.findNearest({QString(letra)});
        for (; !lineas.eof() && rfalin.asString().startsWith(letra); lineas.next()) {
            if (fecha.isNull() || fecha.asDate() < dia || cantidad.asFloat() <= 0 ||
                !valeStock.asBoolean())
                continue;
            if (!Tabla.findKey({codigo.asString().trimmed()}))
                continue;
            QStringList fila{Texto(Tabla, "CODIGO"), Texto(Tabla, "DESCRIPCIO")};
            const QString clave = ctc ? ctc->asString() : QString();
            if (columnas_.Tallas)
                fila << clave.mid(14, 4);
            if (columnas_.Colores)
                fila << clave.mid(18, 7);
            if (columnas_.Lotes) {
                const QString l = lote ? lote->asString().trimmed() : QString();
                if (l.isEmpty() || l == LoteGenerico || !caducidad || caducidad->isNull())
                    fila << QString();
                else
                    fila << l + QStringLiteral(" (") + FechaATexto(caducidad->asDate()) + u')';
            }
            fila << Precio(Tabla) << FormatoCantidad(cantidad.asFloat());
            AgregarDisponible(fila);
        }
    }
    MostrarDisponibles();
}

QString TVEtiArt::Detalle(const QStringList &fila) const
{
    if (columnas_.Lotes) {
        const QString l = fila.value(columnas_.Lote());
        const int fin = l.indexOf(QStringLiteral(" ("));
        const QString lote = (fin < 0 ? l : l.left(fin)).trimmed();
        return lote.isEmpty() ? QString() : QStringLiteral(" con el lote <B>%1</B>").arg(lote);
    }
    if (!columnas_.Tallas && !columnas_.Colores)
        return QString();
    QString detalle = QStringLiteral(" con");
    if (columnas_.Tallas) {
        QString talla = fila.value(columnas_.Talla());
        talla = talla.trimmed() == TallaGenerica ? kGenerica : talla.trimmed();
        detalle += QStringLiteral(" la talla <B>\"%1\"</B>").arg(talla);
    }
    if (columnas_.Tallas && columnas_.Colores)
        detalle += QStringLiteral(" y");
    if (columnas_.Colores)
        detalle += QStringLiteral(" el color <B>\"%1\"</B>")
                       .arg(NombreColor(fila.value(columnas_.Color())));
    return detalle;
}

void TVEtiArt::AgregarFila(const QStringList &valores)
{
    // Code without regard to case, then size or batch, then colour.
    auto comparar = [this](const QStringList &a, const QStringList &b) {
        int c = a.value(0).trimmed().compare(b.value(0).trimmed(), Qt::CaseInsensitive);
        if (c == 0 && (columnas_.Tallas || columnas_.Lotes)) {
            const int col = columnas_.Lotes ? columnas_.Lote() : columnas_.Talla();
            c = a.value(col).compare(b.value(col));
        }
        if (c == 0 && columnas_.Colores)
            c = a.value(columnas_.Color()).compare(b.value(columnas_.Color()));
        return c;
    };
    int lugar = 0;
    bool igual = false;
    if (!StringGrid2->Vacia()) {
        int bajo = 0, alto = StringGrid2->RowCount();
        while (bajo < alto) {
            const int medio = (bajo + alto) / 2;
            if (comparar(StringGrid2->Rows(medio), valores) < 0)
                bajo = medio + 1;
            else
                alto = medio;
        }
        lugar = bajo;
        igual = lugar < StringGrid2->RowCount() && comparar(StringGrid2->Rows(lugar), valores) == 0;
    }
    const int copias = columnas_.Copias();
    if (igual) {
        if (ConfirmarHTML(QStringLiteral("El artículo <B>") + valores.value(0).trimmed() +
                          QStringLiteral("</B> ya está seleccionado") + Detalle(valores) +
                          QStringLiteral(".<BR><BR>¿Desea aumentar su número de etiquetas?")))
            StringGrid2->setCells(copias, lugar,
                                  QString::number(TextoAEntero(StringGrid2->Cells(copias, lugar)) +
                                                  TextoAEntero(valores.value(copias))));
        return;
    }
    QStringList fila = valores;
    if (fila.value(0).trimmed().isEmpty()) {
        const CierreTabla cierre{Tabla};
        AbrirTabla();
        fila[0] = Tabla.findKey({fila.value(1)}) ? Texto(Tabla, "CODIGO") : QStringLiteral(" ");
    }
    if (!StringGrid2->Vacia())
        StringGrid2->InsertarFila(lugar);
    for (int c = 0; c < StringGrid2->ColCount(); ++c)
        StringGrid2->setCells(c, lugar, fila.value(c));
}

void TVEtiArt::Imprimir()
{
    if (StringGrid2->Vacia())
        return;
    bool impreso = false;
    {
        db::Table articulos;
        const CierreTabla cierre{articulos};
        articulos.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"),
                       db::Table::Access::ReadOnly);
        TLineasEtiArt lineas(StringGrid2->Filas(), columnas_,
                             [&articulos](const QStringList &fila) -> const db::Table * {
                                 const QString codigo = fila.value(0).trimmed();
                                 return !codigo.isEmpty() && articulos.findKey({codigo})
                                            ? &articulos
                                            : nullptr;
                             });
        impreso = Formato.Imprimir(lineas.Callback());
    }
    if (impreso)
        accept();
}

void TVEtiArt::Configurar()
{
    Formato.Configurar(this);
    Formato.Sugerencias(BtnImprimir, BtnConfigurar);
}
