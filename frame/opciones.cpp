#include "frame/opciones.h"

#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/cambiotallas.h"
#include "core/comandos.h"
#include "core/cursorespera.h"
#include "core/desglosadortyc.h"
#include "core/dm1.h"
#include "core/empresaini.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/iniprograma.h"
#include "core/labelhtml.h"
#include "core/mensajes.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "core/vaviso.h"
#include "frame/cerrartablas.h"
#include "frame/clave.h"
#include "frame/lanzadores.h"
#include "frame/paginatyc.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

const std::array<TPaginaOpciones, 10> PaginasOpciones = {{
    {u"Funcionamiento", u"Funcionamiento básico del programa", 595},
    {u"Estética", u"Estética y Apariencia", 597},
    {u"TPV", u"Terminal Punto de Venta", 599},
    {u"Correo-e", u"Correo Electrónico e Internet", 602},
    {u"Funcionamiento", u"Funcionamiento básico de la Empresa", 606},
    {u"Listas", u"Listas", 608},
    {u"Epígrafes", u"Epígrafes de Gastos", 610},
    {u"Plazos", u"Formatos de los Plazos", 612},
    {u"Cabeceras", u"Formatos de las Cabeceras", 614},
    {u"Tallas y Col / Trazabilidad", u"Tallas y Col / Trazabilidad", 616},
}};

// ---- Rules ----

QChar TeclaImpuesto(int columna, const QString &celda, QChar tecla)
{
    if (columna == 0) {
        const QChar c = tecla.toUpper();
        return c >= u'A' && c <= u'Z' && celda.size() <= 4 ? c : QChar();
    }
    if (tecla == u'.')
        return u',';
    return (tecla >= u'0' && tecla <= u'9') || tecla == u',' ? tecla : QChar();
}

QString EjemploPlazo(const QString &plantilla)
{
    return ExpandirPlantilla(plantilla, QStringLiteral("1"), QStringLiteral("ABC/1234567"))
        .left(30);
}

QString EjemploCabecera(const QString &plantilla)
{
    return ExpandirPlantilla(plantilla, QStringLiteral("1234"), QStringLiteral("01/01/2002"));
}

QString AvisoListaLarga(const QString &titulo, int ancho, const QStringList &lineas)
{
    QString largas;
    for (const QString &l : lineas)
        if (l.size() > ancho)
            largas += u'"' + l.left(ancho) + QStringLiteral("\"\r");
    if (largas.isEmpty())
        return {};
    return QStringLiteral(
               "La lista \"%1\" contiene elementos que, por exceder los %2 caracteres, no "
               "podrán almacenarse enteros en los ficheros que los usen. Aunque dicha "
               "lista aparecerá tal y como usted la ha escrito, la aparencia de los "
               "elementos demasiado largos, ")
               .arg(QuitarAcelerador(titulo))
               .arg(ancho) +
           QStringLiteral(
               "una vez almacenados, será la siguiente:\r\r%1\rEn cualquier caso, lo que "
               "es imprescindible es que los %2 primeros caracteres de cada elemento "
               "sean distintos entre sí.")
               .arg(largas)
               .arg(ancho);
}

QStringList CopiarListaSinBlancos(const QStringList &lineas)
{
    QStringList l;
    for (const QString &linea : lineas)
        if (!linea.trimmed().isEmpty())
            l << linea;
    return l;
}

QString NormalizarSufijo(const QString &texto) { return RellenarCeros(texto, 3); }

int DestinoNodo(const QList<bool> &esRaiz, int desde, int hacia)
{
    if (hacia < 0 || hacia >= esRaiz.size())
        return desde;
    if (!esRaiz[hacia])
        return hacia;
    const int paso = hacia > desde ? 1 : -1;
    for (int i = hacia + paso; i >= 0 && i < esRaiz.size(); i += paso)
        if (!esRaiz[i])
            return i;
    return desde;
}

const QStringList &PuertosDispositivos()
{
    static const QStringList puertos = {QStringLiteral("COM1"), QStringLiteral("COM2"),
                                        QStringLiteral("COM3"), QStringLiteral("COM4"),
                                        QStringLiteral("LPT1"), QStringLiteral("LPT2"),
                                        QStringLiteral("LPT3"), QStringLiteral("LPT4")};
    return puertos;
}

namespace {

void Marcar(QButtonGroup *grupo, int id)
{
    if (QAbstractButton *b = grupo->button(id))
        b->setChecked(true);
}

// A name of a tax: a blank one is refused with a message and the previous one is kept.
void AsignarNombreImpuesto(QString &nombre, int ancho, const QString &texto)
{
    const QString t = texto.trimmed().left(ancho);
    if (t.isEmpty()) {
        MostrarError(TVOpciones::TextoNombreImpuestoNoValido);
        return;
    }
    nombre = t;
}

} // namespace

// ---- Showing ----

void TVOpciones::showEvent(QShowEvent *evento)
{
    TVDialogo1::showEvent(evento);
    if (mostrado_)
        return;
    mostrado_ = true;
    try {
        FormShow();
    } catch (...) {
        MostrarFallo();
        SoltarEmpresa();
        QTimer::singleShot(0, this, [this] { QDialog::done(QDialog::Rejected); });
    }
}

void TVOpciones::FormShow()
{
    ConfigurarEmpresa = !EmpresaCodigo.isEmpty();
    if (ConfigurarEmpresa && !EsServidor()) {
        ConfigurarEmpresa = false;
        if (OpcionesDM.AvisarConfiguracion) {
            TVAvi aviso(this);
            bool mostrar = true;
            aviso.Avisar(TextoAvisoConfiguracion, mostrar);
            OpcionesDM.AvisarConfiguracion = mostrar;
        }
    }
    if (!ConfigurarEmpresa)
        delete Tree1->topLevelItem(1);
    Tree1->expandAll();
    IrAPagina(0);
    CargarPuesto();
    if (!EmpresaCodigo.isEmpty()) {
        MarcarVentanasVisibles();
    } else {
        GroupVisibles->setEnabled(false);
    }
    if (!ConfigurarEmpresa)
        return;
    CargarEmpresa();
    Table1.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
    if (!Table1.findKey({EmpresaCodigo}))
        throw EQuantoria(
            QStringLiteral("La empresa %1 no está en la lista de empresas.").arg(EmpresaCodigo));
    // The row stays locked while the dialog is open: another workstation editing it waits.
    EditarConEspera(Table1);
    ClaveEmpresa = Table1.fieldByName(QStringLiteral("CLAVE")).asString().trimmed();
    for (int i = 0; i < 10; ++i)
        DBEdit[i]->setText(
            Table1.fieldByName(QStringLiteral("EPIGRAFE%1").arg(i + 1)).asString().trimmed());
    MostrarEstadoClave();
    ClaveCambiada = false;
    PaginaTyC->Cargar();
}

void TVOpciones::CargarPuesto()
{
    IVAGrid->setCells(0, 0, NombreIVA);
    IVAGrid->setCells(0, 1, NombreRE);
    for (int i = 0; i < 4; ++i) {
        IVAGrid->setCells(i + 1, 0, FormatoNumero(moNinguna, TiposIVA[i].IVA));
        IVAGrid->setCells(i + 1, 1, FormatoNumero(moNinguna, TiposIVA[i].RE));
    }
    ComboIdioma->setCurrentIndex(OpcionesDM.IdiomaLetras);
    const auto &pendiente = OpcionesDM.PagoPendientePorOmision;
    CheckBox4->setChecked(!pendiente[tdIngresos]);
    CheckBox5->setChecked(!pendiente[tdAlbaranes]);
    CheckBox21->setChecked(!pendiente[tdPresupuestos]);
    CheckBox6->setChecked(!pendiente[tdGastos]);
    CheckBox16->setChecked(!pendiente[tdPedidos]);
    Marcar(GrupoDetenerse, OpcionesDM.DetenerseEnCampoLibre ? 1 : 0);
    CheckPreguntar->setChecked(PreguntarCancelar);
    CheckBox1->setChecked(SugerenciasMoneda);
    CheckBox2->setChecked(SugerenciasLargo);
    CheckBox3->setChecked(SugerenciasFichero);
    CheckLineas->setChecked(OpcionesDM.ResaltarLineas);
    EditMargen->setValue(MargenExtraInferior);
    Marcar(GrupoLector, qBound(-1, OpcionesDM.VelocidadLector, 1) + 1);
    // The check boxes first: their handlers enable the lists before the stored items are chosen.
    CheckBox20->setChecked(OpcionesDM.Visor.Usar);
    CheckBox20Click();
    if (OpcionesDM.Visor.Usar) {
        ComboBox1->setCurrentIndex(ComboBox1->findText(OpcionesDM.Visor.Puerto));
        int formato = -1;
        for (int i = 0; i < ComboBox3->count(); ++i)
            if (ComboBox3->itemText(i).left(6) == OpcionesDM.Visor.Formato)
                formato = i;
        ComboBox3->setCurrentIndex(formato);
    }
    ComboBox2->clear();
    ComboBox2->addItems(PuertosDispositivos());
    ComboBox2->addItems(ImpresorasInstaladas().Nombres);
    const auto &cajon = OpcionesDM.UsarCajon;
    CheckBox22->setChecked(cajon[tdIngresos]);
    CheckBox23->setChecked(cajon[tdAlbaranes]);
    CheckBox24->setChecked(cajon[tdPresupuestos]);
    CheckBox25->setChecked(cajon[tdMostrador]);
    CheckBox22Click();
    ComboBox2->setCurrentIndex(ComboBox2->findText(OpcionesDM.PuertoCajon));
    EditComando->setText(OpcionesDM.ComandoCajonIlegible.isEmpty()
                             ? CodificarComando(OpcionesDM.ComandoCajon)
                             : OpcionesDM.ComandoCajonIlegible);
    CheckBox26->setChecked(OpcionesDM.TiquesSeguidos);
    // The e-mail page is offered only with the e-mail module.
    if (!RutaDorizev.isEmpty()) {
        Marcar(GrupoPublicar, std::clamp(PublicarOpcionPorOmision, 0, 1));
        CheckEnviarSalir->setChecked(EnviarAlSalir);
        CheckUsarPropio->setChecked(UsarPropio);
    }
}

void TVOpciones::CargarEmpresa()
{
    EditSufijo->setText(SufijoRecibos);
    CheckBorrarPla->setChecked(BorrarPlazos);
    CheckModificarCompra->setChecked(ModificarCompra);
    CheckRotura->setChecked(AvisoExistencias);
    Marcar(GrupoDto, DescuentoEnLineas ? 1 : 0);
    CheckFormatos->setChecked(FormatosPorActividad);
    CheckAjustaTique->setChecked(AjustarTiques);
    EditCopia->setText(TextoCopia);
    EditDuplicado->setText(TextoDuplicado);
    Check3000->setChecked(ImpedirTiques3000);
    CheckInformar->setChecked(DiasAvisoAlbaranes != 0);
    CheckInformarClick();
    EditDias->setValue(DiasAvisoAlbaranes);
    CheckWW->setChecked(PermitirConcatenar);
    const QStringList *listas[4] = {&ListaFamilias, &ListaFormasPago, &ListaRutas, &ListaConceptos};
    for (int i = 0; i < 4; ++i) {
        Memo[i]->setPlainText(listas[i]->join(u'\n'));
        Memo[i]->moveCursor(QTextCursor::Start);
    }
    for (int i = 0; i < 5; ++i)
        EditTextoPla[i]->setText(FormatosPlazos[i]);
    for (int i = 0; i < 3; ++i)
        EditTextoCab[i]->setText(FormatosCabeceras[i]);
}

void TVOpciones::MostrarEstadoClave()
{
    BtnClave->setIcon(style()->standardIcon(ClaveEmpresa.isEmpty() ? QStyle::SP_DialogNoButton
                                                                   : QStyle::SP_DialogYesButton));
    BtnClave->setToolTip(ClaveEmpresa.isEmpty() ? QStringLiteral("La empresa no tiene clave")
                                                : QStringLiteral("La empresa tiene clave"));
}

// ---- The tree ----

int TVOpciones::PaginaActual() const { return PageControl1->currentIndex(); }

QList<int> TVOpciones::PaginasVisibles() const
{
    QList<int> l;
    for (QTreeWidgetItemIterator it(Tree1); *it; ++it)
        if ((*it)->parent())
            l << (*it)->data(0, Qt::UserRole).toInt();
    return l;
}

void TVOpciones::IrAPagina(int pagina)
{
    for (QTreeWidgetItemIterator it(Tree1); *it; ++it)
        if ((*it)->parent() && (*it)->data(0, Qt::UserRole).toInt() == pagina)
            Tree1->setCurrentItem(*it);
}

void TVOpciones::Tree1Change(QTreeWidgetItem *actual, QTreeWidgetItem *anterior)
{
    if (!actual || cambiandoNodo_)
        return;
    if (!actual->parent()) {
        // A root: the selection goes past it, or back where it was.
        QList<QTreeWidgetItem *> nodos;
        QList<bool> raices;
        for (QTreeWidgetItemIterator it(Tree1); *it; ++it) {
            nodos << *it;
            raices << !(*it)->parent();
        }
        const int hacia = int(nodos.indexOf(actual));
        const int desde = anterior ? int(nodos.indexOf(anterior)) : hacia + 1;
        const int destino = DestinoNodo(raices, desde, hacia);
        QTreeWidgetItem *nodo = nodos.value(destino == hacia ? desde : destino);
        cambiandoNodo_ = true;
        Tree1->setCurrentItem(nodo);
        cambiandoNodo_ = false;
        actual = nodo;
        if (!actual || !actual->parent())
            return;
    }
    const int pagina = actual->data(0, Qt::UserRole).toInt();
    PageControl1->setCurrentIndex(pagina);
    contextoAyuda_ = PaginasOpciones[pagina].ayuda;
    if (pagina == 4) {
        // The adjustment of tickets names the tax as the grid does now.
        const QString nombre = IVAGrid->Cells(0, 0).trimmed();
        CheckAjustaTique->setText(
            QStringLiteral("Aj&ustar el %1 incluido de los tiques para conseguir el total exacto")
                .arg(nombre.isEmpty() ? QStringLiteral("IVA") : nombre));
    }
}

bool TVOpciones::FormKeyDown(QKeyEvent *tecla)
{
    const bool ctrl = tecla->modifiers() & Qt::ControlModifier;
    if (ctrl && (tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab)) {
        const bool atras =
            tecla->key() == Qt::Key_Backtab || (tecla->modifiers() & Qt::ShiftModifier);
        QTreeWidgetItem *actual = Tree1->currentItem();
        QTreeWidgetItem *otro =
            actual ? (atras ? Tree1->itemAbove(actual) : Tree1->itemBelow(actual)) : nullptr;
        if (otro)
            Tree1->setCurrentItem(otro);
        return true;
    }
    return false;
}

// ---- Handlers ----

void TVOpciones::CheckBox20Click()
{
    const bool on = CheckBox20->isChecked();
    ComboBox1->setEnabled(on);
    ComboBox3->setEnabled(on);
    ComboBox1->setCurrentIndex(on ? 0 : -1);
    ComboBox3->setCurrentIndex(on ? 0 : -1);
}

void TVOpciones::CheckBox22Click()
{
    const bool on = CheckBox22->isChecked() || CheckBox23->isChecked() || CheckBox24->isChecked() ||
                    CheckBox25->isChecked();
    ComboBox2->setEnabled(on);
    EditComando->setEnabled(on);
}

void TVOpciones::EditComandoExit()
{
    QByteArray bytes;
    if (DecodificarComando(EditComando->text(), bytes, 255))
        EditComando->setText(CodificarComando(bytes));
}

void TVOpciones::EditSufijoExit() { EditSufijo->setText(NormalizarSufijo(EditSufijo->text())); }

void TVOpciones::CheckInformarClick()
{
    EditDias->setEnabled(CheckInformar->isChecked());
    if (CheckInformar->isChecked() && EditDias->isVisible())
        EditDias->setFocus();
}

void TVOpciones::EditDiasExit()
{
    EditDias->interpretText();
    EditDias->setValue(qBound(0, EditDias->value(), 30));
}

void TVOpciones::MemoExit(int lista)
{
    const QString aviso = AvisoListaLarga(GroupListas[lista]->title(), AnchosListas[lista],
                                          Memo[lista]->toPlainText().split(u'\n'));
    if (!aviso.isEmpty())
        MostrarAviso(aviso);
}

void TVOpciones::BtnClaveClick()
{
    TVClave clave(this);
    QString texto = ClaveEmpresa;
    const int ancho = Table1.isOpen() ? Table1.fieldByName(QStringLiteral("CLAVE")).size() : 10;
    if (!clave.ModificarClave(texto, ancho))
        return;
    ClaveEmpresa = texto;
    ClaveCambiada = true;
    MostrarEstadoClave();
}

bool TVOpciones::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusOut) {
        if (objeto == EditComando)
            EditComandoExit();
        else if (objeto == EditSufijo)
            EditSufijoExit();
        else if (objeto == EditDias)
            EditDiasExit();
        for (int i = 0; i < 4; ++i)
            if (objeto == Memo[i])
                MemoExit(i);
    }
    return TVDialogo1::eventFilter(objeto, evento);
}

// ---- Storing ----

void TVOpciones::GuardarPuesto()
{
    SugerenciasMoneda = CheckBox1->isChecked();
    SugerenciasLargo = CheckBox2->isChecked();
    SugerenciasFichero = CheckBox3->isChecked();
    IVAGrid->OcultarEditor();
    AsignarNombreImpuesto(NombreIVA, 5, IVAGrid->Cells(0, 0));
    AsignarNombreImpuesto(NombreRE, 5, IVAGrid->Cells(0, 1));
    for (int i = 0; i < 4; ++i) {
        TiposIVA[i].IVA = TextoAReal(IVAGrid->Cells(i + 1, 0));
        TiposIVA[i].RE = TextoAReal(IVAGrid->Cells(i + 1, 1));
    }
    OpcionesDM.IdiomaLetras = qMax(0, ComboIdioma->currentIndex());
    auto &pendiente = OpcionesDM.PagoPendientePorOmision;
    pendiente[tdIngresos] = !CheckBox4->isChecked();
    pendiente[tdAlbaranes] = !CheckBox5->isChecked();
    pendiente[tdPresupuestos] = !CheckBox21->isChecked();
    pendiente[tdGastos] = !CheckBox6->isChecked();
    pendiente[tdPedidos] = !CheckBox16->isChecked();
    OpcionesDM.ResaltarLineas = CheckLineas->isChecked();
    EditMargen->interpretText();
    MargenExtraInferior = EditMargen->value();
    OpcionesDM.VelocidadLector = GrupoLector->checkedId() - 1;
    OpcionesDM.DetenerseEnCampoLibre = GrupoDetenerse->checkedId() == 1;
    // The display reads its port and format from these at its next use.
    OpcionesDM.Visor.Usar = CheckBox20->isChecked();
    OpcionesDM.Visor.Puerto = ComboBox1->currentText().left(4);
    OpcionesDM.Visor.Formato = ComboBox3->currentText().left(6);
    OpcionesDM.PuertoCajon = ComboBox2->currentText().left(255);
    auto &cajon = OpcionesDM.UsarCajon;
    cajon[tdIngresos] = CheckBox22->isChecked();
    cajon[tdAlbaranes] = CheckBox23->isChecked();
    cajon[tdPresupuestos] = CheckBox24->isChecked();
    cajon[tdMostrador] = CheckBox25->isChecked();
    OpcionesDM.TiquesSeguidos = CheckBox26->isChecked();
    PreguntarCancelar = CheckPreguntar->isChecked();
    if (!RutaDorizev.isEmpty()) {
        PublicarOpcionPorOmision = qMax(0, GrupoPublicar->checkedId());
        EnviarAlSalir = CheckEnviarSalir->isChecked();
        UsarPropio = CheckUsarPropio->isChecked();
    }
}

void TVOpciones::GuardarEmpresa()
{
    if (ClaveCambiada)
        Table1.fieldByName(QStringLiteral("CLAVE")).setAsString(ClaveEmpresa);
    for (int i = 0; i < 10; ++i)
        Table1.fieldByName(QStringLiteral("EPIGRAFE%1").arg(i + 1)).setAsString(DBEdit[i]->text());
    CargarEpigrafes(Table1);
    Table1.post();
    Table1.close();
    QStringList *listas[4] = {&ListaFamilias, &ListaFormasPago, &ListaRutas, &ListaConceptos};
    for (int i = 0; i < 4; ++i)
        *listas[i] = CopiarListaSinBlancos(Memo[i]->toPlainText().split(u'\n'));
    for (int i = 0; i < 5; ++i)
        FormatosPlazos[i] = EditTextoPla[i]->text().left(26);
    for (int i = 0; i < 3; ++i)
        FormatosCabeceras[i] = EditTextoCab[i]->text().left(40);
    BorrarPlazos = CheckBorrarPla->isChecked();
    ModificarCompra = CheckModificarCompra->isChecked();
    AvisoExistencias = CheckRotura->isChecked();
    FormatosPorActividad = CheckFormatos->isChecked();
    AjustarTiques = CheckAjustaTique->isChecked();
    PermitirConcatenar = CheckWW->isChecked();
    DescuentoEnLineas = GrupoDto->checkedId() == 1;
    SufijoRecibos = NormalizarSufijo(EditSufijo->text()).left(3);
    TextoCopia = EditCopia->text().left(255);
    TextoDuplicado = EditDuplicado->text().left(255);
    ImpedirTiques3000 = Check3000->isChecked();
    EditDiasExit();
    DiasAvisoAlbaranes = CheckInformar->isChecked() ? quint8(EditDias->value()) : 0;
}

void TVOpciones::BtnAceptarClick()
{
    // 1. A switch of sizes, colours or batches is asked for and its tables held first.
    std::unique_ptr<TTablasRetenidas> tablas;
    TCambioTallas cambio;
    if (ConfigurarEmpresa) {
        cambio = PaginaTyC->Cambio();
        for (const QString &pregunta :
             {PreguntaTallasYColores(cambio), PreguntaTrazabilidad(cambio)})
            if (!pregunta.isEmpty() &&
                MensajeHTML(pregunta, mtConfirmation, {mbYes, mbNo}) != mrYes)
                return;
        if (cambio.Cambia()) {
            try {
                tablas = std::make_unique<TTablasRetenidas>(DirDatos);
            } catch (...) {
                // In use elsewhere: its message, nothing stored, the dialog open.
                MostrarFallo();
                if (TablasCerradas() > 0)
                    ReabrirTablas();
                return;
            }
        }
    }
    // 2. The drawer's command must read.
    QByteArray comando;
    if (!DecodificarComando(EditComando->text(), comando, 255)) {
        tablas.reset();
        if (TablasCerradas() > 0)
            ReabrirTablas();
        EditComando->setFocus();
        return;
    }
    // 3. The control being edited finishes its own exit handling.
    aceptando_ = true;
    BtnAceptar->setFocus();
    // 4. This workstation.
    GuardarPuesto();
    OpcionesDM.ComandoCajon = comando;
    OpcionesDM.ComandoCajonIlegible.clear();
    // 5. The company, and the switch with its lists. Whatever happens, the held tables are let
    // go and this process's cursors opened again.
    auto soltar = [&tablas] {
        tablas.reset();
        if (TablasCerradas() > 0)
            ReabrirTablas();
    };
    bool cerrar = false;
    try {
        if (ConfigurarEmpresa) {
            GuardarEmpresa();
            ListaTallas = PaginaTyC->Tallas();
            ListaColores = PaginaTyC->Colores();
            if (tablas) {
                // A failure leaves the switches as they were; accepting again completes it.
                try {
                    TCursorEspera espera;
                    EjecutarCambioTallas(*tablas, cambio);
                    cerrar = true;
                } catch (...) {
                    MostrarFallo();
                }
            }
        }
    } catch (...) {
        aceptando_ = false;
        soltar();
        throw;
    }
    soltar();
    // 6. What the options change elsewhere.
    OpcionesDM.AplicarOpciones();
    RedefinirColumnasFicheros();
    if (!EmpresaCodigo.isEmpty())
        AplicarVentanasVisibles();
    if (TVQN *principal = TVQN::VQN())
        principal->AjustarMenus();
    if (cerrar) {
        MensajeHTML(QStringLiteral("<B><C navy>Quantoria se cerrará</C></B> ahora para que los "
                                   "cambios surtan efecto.<BR><BR>Reinicie manualmente la "
                                   "aplicación."),
                    mtInformation, {mbOK});
        if (TVQN *principal = TVQN::VQN())
            QMetaObject::invokeMethod(principal, &QWidget::close, Qt::QueuedConnection);
    }
    QDialog::done(QDialog::Accepted);
}

void TVOpciones::done(int resultado)
{
    if (resultado != QDialog::Accepted && ClaveCambiada && !aceptando_ &&
        !ConfirmarHTML(TextoSalirSinClave))
        return;
    SoltarEmpresa();
    TVDialogo1::done(resultado);
}

void TVOpciones::SoltarEmpresa()
{
    if (!Table1.isOpen())
        return;
    try {
        Table1.cancel();
    } catch (...) {
    }
    Table1.close();
}

// ---- Open browse windows ----

void TVOpciones::RedefinirColumnasFicheros()
{
    // Titles name the taxes as the options now do; one window that fails leaves the others to it.
    for (TFicheros *v : VentanasFicheroAbiertas()) {
        try {
            v->RedefinirColumnas();
        } catch (...) {
            MostrarFallo();
        }
    }
}

namespace {

TFicheros *VentanaDeNumero(int numero)
{
    for (TFicheros *v : VentanasFicheroAbiertas())
        if (NumeroVentana(QuitarAcelerador(v->windowTitle()).left(3)) == numero)
            return v;
    return nullptr;
}

} // namespace

void TVOpciones::MarcarVentanasVisibles()
{
    for (QCheckBox *b : CheckVisibles) {
        TFicheros *v = VentanaDeNumero(NumeroVentana(QuitarAcelerador(b->text()).left(3)));
        b->setChecked(v && v->SiempreVisible);
    }
}

void TVOpciones::AplicarVentanasVisibles()
{
    for (QCheckBox *b : CheckVisibles) {
        const QString titulo = QuitarAcelerador(b->text());
        const int numero = NumeroVentana(titulo.left(3));
        TFicheros *v = VentanaDeNumero(numero);
        if (!b->isChecked()) {
            if (v)
                v->SiempreVisible = false;
            continue;
        }
        if (!v) {
            // Through the opener itself: a window that cannot open is named once, by its caption.
            const TAbridorVentanas abrir = FijarAbridorVentanas({});
            FijarAbridorVentanas(abrir);
            if (abrir && abrir(numero))
                v = VentanaDeNumero(numero);
        }
        if (v)
            v->SiempreVisible = true;
        else
            MostrarError(TextoSiempreVisible + titulo);
    }
}

// ---- Registration ----

void RegistrarOpciones()
{
    RegistrarDialogo(QStringLiteral("Opciones1"),
                     [](QWidget *propietario) -> QDialog * { return new TVOpciones(propietario); });
    // The switch holds the lines and stock tables: this process's own cursors let go first.
    FijarSoltarTablasTyC([](const QStringList &nombres) {
        DesglosadorTyC().Cerrar();
        QStringList ficheros = nombres;
        for (const QString &n : nombres)
            ficheros << n + QStringLiteral(".DBF");
        CerrarTablas(ficheros);
    });
}
