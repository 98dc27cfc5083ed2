#include "galeria.h"

#include "core/alertabdvacia.h"
#include "core/barraestado.h"
#include "core/bitbtnmenu.h"
#include "core/calculadora.h"
#include "core/calend.h"
#include "core/calendario.h"
#include "core/combogrid.h"
#include "core/controleshint.h"
#include "core/dialogo1.h"
#include "core/dialogo3.h"
#include "core/editnum.h"
#include "core/hintdbgrid.h"
#include "core/labelhtml.h"
#include "core/rapidos.h"
#include "core/toolbuttonmenu.h"
#include "core/vaviso.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kTextoHTML = QStringLiteral(
    "<B>Negrita</B>, <I>cursiva</I>, <U>subrayado</U> y <S>texto pequeño</S>.<BR>"
    "<C red>Rojo</C>, <C navy>azul marino</C>, <C #008000>verde por valor</C> y "
    "<C nada>un color que no existe</C>.<BR>"
    "<T>Tabulado: &ARR; &ABA; &DCH; &IZQ; &AST; &PTO; &frac12;<BR>"
    "Haga <A>clic aquí</A> para descargar, o vea <A>la <B>segunda</B> página</A>.<BR>"
    "Marcas rotas se ven como texto: <B <C highlight> <A>sin cierre &XYZ;");

QGroupBox *Grupo(const QString &titulo, QLayout *contenido)
{
    auto *grupo = new QGroupBox(titulo);
    grupo->setLayout(contenido);
    return grupo;
}

} // namespace

TGaleria::TGaleria(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Galería de controles"));
    // The bar is made first and switched to euros before any edit exists, so the edits keep the
    // currencies they are given below.
    barra_ = new TBarraDeEstado(this);
    barra_->setConversor(true);
    barra_->setEuros(true);

    // A small table for the bound controls, with one record being changed.
    db::TableLayout l;
    l.name = QStringLiteral("CLIENTES");
    l.fields = {{QStringLiteral("NOMBRE"), db::FieldType::Character, 30, 0},
                {QStringLiteral("SALDO"), db::FieldType::Numeric, 12, 2},
                {QStringLiteral("EURO"), db::FieldType::Logical, 1, 0},
                {QStringLiteral("NOTAS"), db::FieldType::Character, 120, 0}};
    tabla_ = std::make_unique<db::Table>();
    db::createTable(carpeta_.path(), l);
    tabla_->setDatabaseName(carpeta_.path());
    tabla_->setTableName(l.name);
    tabla_->open();
    tabla_->append();
    tabla_->fieldByName(QStringLiteral("NOMBRE"))
        .setAsString(QStringLiteral("Comercial Sur, S.L."));
    tabla_->fieldByName(QStringLiteral("SALDO")).setAsFloat(1234.5);
    tabla_->fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    tabla_->fieldByName(QStringLiteral("NOTAS"))
        .setAsString(QStringLiteral("Reparto los martes.\r\nCobro a 30 días."));
    tabla_->post();
    tabla_->edit();
    fuente_ = new db::DataSource(tabla_.get(), this);

    auto *rejilla = new QGridLayout(this);

    // The HTML-like label, enabled and disabled.
    auto *etiquetas = new QVBoxLayout;
    auto *html = new TLabelHTML(kTextoHTML);
    html->setWordWrap(true);
    html->setAnchoAjuste(420);
    auto *pulsado = new QLabel(QStringLiteral("Pulse un enlace."));
    connect(html, &TLabelHTML::enlace, pulsado, [pulsado](int n, const QString &texto) {
        pulsado->setText(QStringLiteral("Enlace %1: %2").arg(n).arg(texto));
    });
    auto *gris = new TLabelHTML(
        QStringLiteral("Deshabilitada: <B>negrita</B>, <C red>sin color</C> y <A>enlace</A>"));
    gris->setEnabled(false);
    etiquetas->addWidget(html);
    etiquetas->addWidget(pulsado);
    etiquetas->addWidget(gris);
    rejilla->addWidget(Grupo(QStringLiteral("Etiqueta HTML"), etiquetas), 0, 0, 1, 2);

    // The numeric edits.
    auto *numeros = new QFormLayout;
    auto *euros = new TEditNum;
    euros->setMoneda(moEuros);
    euros->setValor(1234.5);
    auto *pesetas = new TEditNum;
    pesetas->setMoneda(moPesetas);
    pesetas->setEntero(true);
    pesetas->setValor(166386);
    auto *porcentaje = new TEditNum;
    porcentaje->setUnidades(QStringLiteral("%"));
    porcentaje->setValor(21);
    auto *copias = new TEditNum;
    copias->setEntero(true);
    copias->setNegativo(false);
    copias->setValor(2);
    numeros->addRow(QStringLiteral("Importe:"), euros);
    numeros->addRow(QStringLiteral("En &pesetas:"), pesetas);
    numeros->addRow(QStringLiteral("&Descuento:"), porcentaje);
    numeros->addRow(QStringLiteral("&Copias:"), copias);
    rejilla->addWidget(Grupo(QStringLiteral("Ediciones numéricas"), numeros), 1, 0);

    // The bound controls.
    auto *enlazados = new QFormLayout;
    auto *nombre = new db::DBEdit;
    nombre->setDataSource(fuente_);
    nombre->setDataField(QStringLiteral("NOMBRE"));
    auto *saldo = new TDBEditNum;
    saldo->setDataSource(fuente_);
    saldo->setDataField(QStringLiteral("SALDO"));
    saldo->setMoneda(moEuros);
    saldo->AjustarFormatos();
    saldo->reset();
    auto *euro = new db::DBCheckBox(QStringLiteral("En &euros"));
    euro->setDataSource(fuente_);
    euro->setDataField(QStringLiteral("EURO"));
    auto *notas = new db::DBMemo;
    notas->setDataSource(fuente_);
    notas->setDataField(QStringLiteral("NOTAS"));
    notas->setFixedHeight(48);
    enlazados->addRow(QStringLiteral("&Nombre:"), nombre);
    enlazados->addRow(QStringLiteral("&Saldo:"), saldo);
    enlazados->addRow(QString(), euro);
    enlazados->addRow(QStringLiteral("No&tas:"), notas);
    rejilla->addWidget(Grupo(QStringLiteral("Controles enlazados a una tabla"), enlazados), 1, 1);

    // Buttons with a drop-down menu.
    auto *botones = new QHBoxLayout;
    auto *menuPublicar = new QMenu(this);
    menuPublicar->setDefaultAction(
        menuPublicar->addAction(QStringLiteral("Enviar por &correo electrónico")));
    menuPublicar->addAction(QStringLiteral("Guardar como fichero &HTML"));
    auto *publicar = new TBitBtnMenu(QStringLiteral("P&ublicar"));
    publicar->setPopupMenu(menuPublicar);
    auto *sinMenu = new TBitBtnMenu(QStringLiteral("Sin menú"));
    auto *menuImprimir = new QMenu(this);
    menuImprimir->addAction(QStringLiteral("Vista preliminar"));
    menuImprimir->addAction(QStringLiteral("Imprimir"));
    auto *imprimir = new TToolButtonMenu;
    imprimir->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    imprimir->setIconSize(QSize(24, 24));
    imprimir->setFixedSize(36, 36);
    imprimir->setToolTip(QStringLiteral("Imprimir"));
    imprimir->setPopupMenu(menuImprimir);
    auto *gris2 = new TBitBtnMenu(QStringLiteral("Deshabilitado"));
    gris2->setPopupMenu(menuPublicar);
    gris2->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{publicar, sinMenu, gris2, imprimir})
        botones->addWidget(w);
    botones->addStretch(1);
    rejilla->addWidget(Grupo(QStringLiteral("Botones con menú"), botones), 2, 0);

    // The dialogs.
    auto *ventanas = new QGridLayout;
    const QStringList titulos = {QStringLiteral("&Mensaje HTML..."),
                                 QStringLiteral("A&viso..."),
                                 QStringLiteral("&Alerta de base de datos vacía..."),
                                 QStringLiteral("&Diálogo..."),
                                 QStringLiteral("&Liquidación..."),
                                 QStringLiteral("&Rejillas..."),
                                 QStringLiteral("Ca&lendario..."),
                                 QStringLiteral("&Calculadora..."),
                                 QStringLiteral("&Botones rápidos...")};
    const QStringList nombres = Dialogos();
    for (int i = 0; i < nombres.size(); ++i) {
        auto *b = new QPushButton(titulos[i]);
        const QString dialogo = nombres[i];
        connect(b, &QPushButton::clicked, this, [this, dialogo] {
            std::unique_ptr<QDialog> d = Dialogo(dialogo);
            d->exec();
        });
        ventanas->addWidget(b, i / 2, i % 2);
    }
    rejilla->addWidget(Grupo(QStringLiteral("Ventanas"), ventanas), 2, 1);

    // The status bar: key help and the currency panel; a second one with progress.
    barra_->setTextoAyuda(QStringLiteral(
        "Utilice |éê|, \\RePág\\, \\AvPág\\ y pulse \\Insert\\ o |ê| para añadir líneas"));
    auto *progreso = new TBarraDeEstado(this);
    progreso->setTextoAyuda(QStringLiteral("Buscando..."));
    progreso->IniciarProgreso(0, 100);
    progreso->PosicionProgreso(60);
    rejilla->addWidget(progreso, 3, 0, 1, 2);
    rejilla->addWidget(barra_, 4, 0, 1, 2);
    rejilla->setRowStretch(5, 1);
    publicar->setFocus();
    adjustSize();
}

TGaleria::~TGaleria()
{
    // The controls let go of the tables before they go.
    delete fuente_;
    delete fuenteArticulos_;
}

QStringList TGaleria::Dialogos()
{
    return {QStringLiteral("mensaje"),    QStringLiteral("aviso"),       QStringLiteral("alerta"),
            QStringLiteral("dialogo1"),   QStringLiteral("dialogo3"),    QStringLiteral("rejillas"),
            QStringLiteral("calendario"), QStringLiteral("calculadora"), QStringLiteral("rapidos")};
}

std::unique_ptr<QDialog> TGaleria::Dialogo(const QString &nombre)
{
    if (nombre == QStringLiteral("mensaje"))
        return CrearDialogoHTML(PeticionHTML(
            QStringLiteral(
                "La factura <B>A/0000123</B> ya está <C red>cobrada</C>.<BR><BR>¿Desea ver "
                "<A>sus recibos</A> o <A>el cliente</A>?"),
            mtConfirmation, {mbYes, mbNo}, QStringLiteral("MS Sans Serif")));
    if (nombre == QStringLiteral("aviso")) {
        auto aviso = std::make_unique<TVAvi>(this);
        aviso->Preparar(
            QStringLiteral("Los tickets de mostrador se convierten en <B>una sola factura</B> por "
                           "cliente. Vea <A>cómo se agrupan</A>."));
        return aviso;
    }
    if (nombre == QStringLiteral("alerta")) {
        auto alerta = std::make_unique<TVAlerta>(this);
        alerta->Preparar(QStringLiteral("ALBARANES"));
        return alerta;
    }
    if (nombre == QStringLiteral("rejillas"))
        return Rejillas();
    if (nombre == QStringLiteral("calendario")) {
        auto c = std::make_unique<TVCalendario>(this);
        c->FijarFecha(QDate(2005, 5, 17));
        c->Calend1->setOnDiaResaltado(
            [](TCalend *, const QDate &d) { return d.day() == 2 || d.day() == 25; });
        c->resize(190, 170);
        return c;
    }
    if (nombre == QStringLiteral("calculadora")) {
        auto c = std::make_unique<TVCalculadora>(this);
        // 7 into the memory, then 1234,5 × 2 under way, pressed as the user presses them.
        for (const char *boton :
             {"Button7", "ButtonMIN", "ButtonAC", "Button1", "Button2", "Button3", "Button4",
              "ButtonPUNTO", "Button5", "ButtonMUL", "Button2"})
            c->findChild<QPushButton *>(QString::fromLatin1(boton))->click();
        return c;
    }
    if (nombre == QStringLiteral("rapidos")) {
        auto d = std::make_unique<QDialog>(this);
        d->setWindowTitle(QStringLiteral("Botones rápidos"));
        auto *forma = new QFormLayout(d.get());
        auto fila = [&](const QString &etiqueta, QLineEdit *edit, TRapido *boton) {
            auto *h = new QHBoxLayout;
            h->setSpacing(0);
            h->addWidget(edit);
            h->addWidget(boton);
            boton->setCampoEdit(edit);
            forma->addRow(etiqueta, h);
        };
        auto *fecha = new QLineEdit(QStringLiteral("17/05/2005"));
        fila(QStringLiteral("Fecha:"), fecha, new TRFecha);
        auto *importe = new QLineEdit(QStringLiteral("1234,5"));
        fila(QStringLiteral("Importe:"), importe, new TRNumero);
        auto *cliente = new QLineEdit(QStringLiteral("000012"));
        auto *buscar = new TRBase;
        buscar->setArchivo(arClientes);
        fila(QStringLiteral("Cliente:"), cliente, buscar); // disabled: no browse window yet
        return d;
    }
    if (nombre == QStringLiteral("dialogo1")) {
        auto d = std::make_unique<TVDialogo1>(this);
        d->setWindowTitle(QStringLiteral("Diálogo con Aceptar, Ayuda y Cancelar"));
        auto *forma = new QFormLayout(d->Cuerpo);
        auto *desde = new TEditNum;
        desde->setMoneda(moEuros);
        desde->setValor(100);
        forma->addRow(QStringLiteral("Importe &mínimo:"), desde);
        d->BarraDeEstado1->setTextoAyuda(QStringLiteral("Escriba el importe y pulse \\Aceptar\\"));
        return d;
    }
    auto d = std::make_unique<TVDialogo3>(this);
    d->setWindowTitle(QStringLiteral("Liquidación de IVA"));
    auto *forma = new QFormLayout(d->Cuerpo);
    auto *base = new TEditNum;
    base->setMoneda(moEuros);
    base->setValor(10250.75);
    auto *cuota = new TEditNum;
    cuota->setMoneda(moEuros);
    cuota->setValor(2152.66);
    forma->addRow(QStringLiteral("&Base imponible:"), base);
    forma->addRow(QStringLiteral("&Cuota:"), cuota);
    auto *resumen = new QVBoxLayout(d->Panel2);
    auto *texto =
        new TLabelHTML(QStringLiteral("<B>Resultado</B><BR>A ingresar: <C navy>2.152,66</C>"));
    texto->setWordWrap(true);
    resumen->addWidget(texto);
    resumen->addStretch(1);
    d->BarraDeEstado1->setEuros(true);
    d->BarraDeEstado1->setTextoAyuda(QStringLiteral("Pulse \\F5\\ para cambiar de moneda"));
    return d;
}

std::unique_ptr<QDialog> TGaleria::Rejillas()
{
    if (!articulos_) {
        db::TableLayout l;
        l.name = QStringLiteral("ARTICULO");
        l.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 14, 0},
                    {QStringLiteral("DESCRIP"), db::FieldType::Character, 40, 0},
                    {QStringLiteral("PRECIO"), db::FieldType::Numeric, 12, 2},
                    {QStringLiteral("STOCK"), db::FieldType::Numeric, 10, 3},
                    {QStringLiteral("EURO"), db::FieldType::Logical, 1, 0}};
        l.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
        db::createTable(carpeta_.path(), l);
        articulos_ = std::make_unique<db::Table>();
        articulos_->setDatabaseName(carpeta_.path());
        articulos_->setTableName(l.name);
        articulos_->open();
        const QStringList nombres = {
            QStringLiteral("Camiseta de algodón manga corta cuello redondo"),
            QStringLiteral("Pantalón vaquero"), QStringLiteral("Calcetines"),
            QStringLiteral("Chaqueta impermeable con capucha y forro polar")};
        for (int i = 1; i <= 40; ++i) {
            articulos_->append();
            articulos_->fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QStringLiteral("ART%1").arg(i, 3, 10, QLatin1Char('0')));
            articulos_->fieldByName(QStringLiteral("DESCRIP")).setAsString(nombres[i % 4]);
            articulos_->fieldByName(QStringLiteral("PRECIO")).setAsFloat(i * 3.75);
            articulos_->fieldByName(QStringLiteral("STOCK")).setAsFloat(i * 1.5);
            articulos_->fieldByName(QStringLiteral("EURO")).setAsBoolean(i % 3 != 0);
            articulos_->post();
        }
        articulos_->setIndexName(QStringLiteral("CODIGO"));
        articulos_->first();
        fuenteArticulos_ = new db::DataSource(articulos_.get(), this);
    }
    auto d = std::make_unique<TVDialogo1>(this);
    d->setWindowTitle(QStringLiteral("Rejillas, listas y arrastre"));
    auto *caja = new QGridLayout(d->Cuerpo);

    auto *datos = new THintDBGrid;
    datos->setDataSource(fuenteArticulos_);
    datos->setCampos({QStringLiteral("CODIGO"), QStringLiteral("DESCRIP"), QStringLiteral("PRECIO"),
                      QStringLiteral("STOCK")});
    datos->setTituloColumna(0, QStringLiteral("Código"));
    datos->setTituloColumna(1, QStringLiteral("Descripción"));
    datos->setTituloColumna(2, QStringLiteral("Precio"));
    datos->setTituloColumna(3, QStringLiteral("Existencias"));
    datos->setTipoCampo(QStringLiteral("PRECIO"), 2);
    datos->setTipoCampo(QStringLiteral("STOCK"), 1);
    datos->setColumnWidth(1, 150);
    datos->setMinimumSize(420, 160);
    auto *grupoDatos =
        Grupo(QStringLiteral("Rejilla de datos (sugerencias, rueda, arrastre)"), new QVBoxLayout);
    grupoDatos->layout()->addWidget(datos);
    caja->addWidget(grupoDatos, 0, 0);

    auto *lineas = new THintStringGrid;
    lineas->setColCount(6);
    lineas->setRowCount(4);
    const QStringList titulos = {"", "Código", "Cantidad", "Precio", "Dto.", "Talla"};
    const QList<quint8> tipos = {0, 7, 1, 10, 3, 21};
    for (int c = 0; c < 6; ++c) {
        lineas->setCells(c, 0, titulos[c]);
        lineas->setTipoColumna(c, tipos[c]);
    }
    const QStringList filas[] = {{"1", "1234567", "2", "12,5", "10", "####"},
                                 {"2", "<Auto>", "1500", "3,75", "", "M"},
                                 {"3", "98", "1,25", "1250", "5", "XL"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            lineas->setCells(c, r + 1, filas[r][c]);
    lineas->setColWidths(0, 24);
    lineas->setEditable(true);
    lineas->setMinimumSize(420, 110);
    auto *grupoLineas =
        Grupo(QStringLiteral("Rejilla de texto con tipos de columna"), new QVBoxLayout);
    grupoLineas->layout()->addWidget(lineas);
    caja->addWidget(grupoLineas, 1, 0);

    auto *combo = new TComboGrid;
    combo->setColCount(4);
    combo->setRowCount(3);
    const QStringList titulosCombo = {"", "Color", "Lote", "Caducidad"};
    const QList<quint8> tiposCombo = {0, 22, 25, 26};
    for (int c = 0; c < 4; ++c) {
        combo->setCells(c, 0, titulosCombo[c]);
        combo->setTipoColumna(c, tiposCombo[c]);
    }
    combo->setCells(1, 1, QStringLiteral("Listas rojas1FFF00F"));
    combo->setCells(1, 2, QStringLiteral("Estampado400F8FF"));
    combo->setCells(2, 1, QStringLiteral("L0452 (31/12/2026)"));
    combo->setColWidths(1, 150);
    combo->setColWidths(2, 140);
    combo->setEditable(true);
    combo->setOnInitList([](int col, int, QStringList &lista) {
        if (col == 1)
            lista = {QStringLiteral("Blanco0FFFFFF"),    QStringLiteral("Listas rojas1FFF00F"),
                     QStringLiteral("Rayas2FFF00F"),     QStringLiteral("Cuadros3FFF00F"),
                     QStringLiteral("Estampado400F8FF"), QStringLiteral("(Genérico)#######")};
        else if (col == 2)
            lista = {QStringLiteral("L0001 (01/01/2027)"), QStringLiteral("L0452 (31/12/2026)")};
    });
    combo->setMinimumSize(420, 90);
    auto *grupoCombo = Grupo(QStringLiteral("Rejilla con listas desplegables"), new QVBoxLayout);
    grupoCombo->layout()->addWidget(combo);
    caja->addWidget(grupoCombo, 2, 0);

    auto *lista = new THintListBox;
    lista->addItems({QStringLiteral("Corto"),
                     QStringLiteral("Un elemento demasiado largo para la lista"),
                     QStringLiteral("Otro")});
    lista->setMaximumWidth(150);
    auto *soltar = new TDragEdit;
    soltar->setCampoDrop(QStringLiteral("CODIGO"));
    soltar->setPlaceholderText(QStringLiteral("Arrastre aquí un artículo"));
    auto *lado = new QVBoxLayout;
    lado->addWidget(lista);
    lado->addWidget(soltar);
    caja->addWidget(Grupo(QStringLiteral("Lista y arrastre"), lado), 0, 1, 3, 1);
    d->BarraDeEstado1->setConversor(true);
    d->BarraDeEstado1->setEuros(true);
    return d;
}
