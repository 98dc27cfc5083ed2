/*
 * Edits a copy of the e-mail settings in a window where one set of controls serves the four kinds
 * of document. Mostrar fills the controls from conf_ for one kind, and Guardar stores them back
 * under tipo_, so a change of tab has to call Guardar before Mostrar. Bodies go from RTF bytes
 * through text::RtfDocument into the editor's QTextDocument, and back the same way when modified.
 * Toolbar buttons, boxes and shortcuts all end in AplicarFormato, while SeguirSeleccion makes the
 * toolbar follow the cursor. CrearConCE loads the settings, opens the window on them and connects
 * its acceptance to AceptarConfDorizev.
 */
#include "output/correoe/conce.h"

#include "core/estado.h"
#include "core/textos.h"

#include "platform/text/rtf.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Only suggestions: the box is editable and takes other sizes too.
const char *const kTamanos[] = {"8", "10", "12", "14", "16", "18", "20", "24", "28", "32"};

// An empty font name or a negative colour leaves that property unset, so the text follows the
// document's default. Otherwise the colour is read as 0xRRGGBB: 0xFF0000 gives red.
QTextCharFormat FormatoDe(const text::RtfCharFormat &f)
{
    QTextCharFormat c;
    if (!f.font.isEmpty())
        c.setFontFamilies({f.font});
    c.setFontPointSize(f.pointSize);
    c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    c.setFontItalic(f.italic);
    c.setFontUnderline(f.underline);
    if (f.color >= 0)
        c.setForeground(QColor::fromRgb(QRgb(f.color)));
    return c;
}

// The reverse of FormatoDe. Properties the fragment does not set are taken from omision, the
// document's default font, so that the RTF names the font and size being shown.
text::RtfCharFormat FormatoRtf(const QTextCharFormat &c, const QFont &omision)
{
    text::RtfCharFormat f;
    const QStringList familias = c.fontFamilies().toStringList();
    f.font = familias.isEmpty() ? omision.family() : familias.first();
    f.pointSize = c.fontPointSize() > 0 ? c.fontPointSize() : omision.pointSizeF();
    // Weights from DemiBold up count as bold, since the RTF format here only knows bold or not.
    f.bold = c.fontWeight() >= QFont::DemiBold;
    f.italic = c.fontItalic();
    f.underline = c.fontUnderline();
    // Without a brush no colour was chosen, and f.color keeps its initial value. The mask removes
    // the alpha byte: 0xFFFF0000 becomes 0xFF0000.
    if (c.foreground().style() != Qt::NoBrush)
        f.color = int(c.foreground().color().rgb() & 0xFFFFFF);
    return f;
}

// The order of the items is the order of TPoliticaCorreo, because Mostrar and Guardar use the
// index as the policy: "Preguntar" is index 2, pcPreguntar. Reordering them would change the
// meaning of stored settings.
QComboBox *ComboPolitica(QWidget *padre, const char *nombre)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->addItems({QStringLiteral("Sólo impresión"), QStringLiteral("Impresión y correo-e"),
                 QStringLiteral("Preguntar")});
    return c;
}

} // namespace

void CargarCuerpoRtf(QTextDocument &documento, const QByteArray &rtf)
{
    documento.clear();
    const text::RtfDocument d = text::readRtf(rtf);
    QTextCursor cursor(&documento);
    bool primero = true;
    for (const text::RtfParagraph &p : d.paragraphs) {
        // A cleared document already has one empty block, which takes the first paragraph. Three
        // paragraphs therefore need two insertBlock calls; one more would put a blank line at the
        // top.
        if (!primero)
            cursor.insertBlock();
        primero = false;
        for (const text::RtfRun &r : p.runs) {
            QString t = r.text;
            // insertText would start a new block at a line feed. The line separator keeps the
            // break inside its paragraph, and CuerpoRtf turns it back.
            t.replace(u'\n', QChar::LineSeparator);
            cursor.insertText(t, FormatoDe(r.format));
        }
    }
    // The insertions above count as changes. Without this, Guardar would take a body that was only
    // shown for an edited one and rewrite its bytes.
    documento.setModified(false);
}

QByteArray CuerpoRtf(const QTextDocument &documento)
{
    text::RtfDocument d;
    const QFont omision = documento.defaultFont();
    // Each block gives one paragraph, and a block without fragments gives an empty one, so blank
    // lines survive the round trip.
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        text::RtfParagraph p;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid())
                continue;
            QString t = f.text();
            t.replace(QChar::LineSeparator, u'\n');
            p.runs.append({t, FormatoRtf(f.charFormat(), omision)});
        }
        d.paragraphs.append(p);
    }
    return text::writeRtf(d);
}

// ---- TVConCE ----

TVConCE::TVConCE(QWidget *parent, const TConfDorizev &conf) : TVDialogo1(parent), conf_(conf)
{
    setWindowTitle(QStringLiteral("Configuración de los correos-e con documentos anexos"));
    setProperty("HelpContext", 579);
    BtnAceptar->setText(QStringLiteral("Ac&eptar"));

    auto *v = new QVBoxLayout(Cuerpo);
    v->setContentsMargins(0, 0, 0, 0);
    TabControl1 = new QTabBar(Cuerpo);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    // The tab index is the kind of document, so this order has to match that of NombreTipoCorreo.
    for (const char *t : {"Facturas", "Albaranes", "Presupuestos", "Pedidos"})
        TabControl1->addTab(QString::fromLatin1(t));
    // The tabs never take the focus; from the keyboard they are reached with Ctrl+Tab, handled in
    // eventFilter.
    TabControl1->setFocusPolicy(Qt::NoFocus);
    v->addWidget(TabControl1);

    auto *asunto = new QGridLayout;
    auto *etiquetaAsunto = new QLabel(QStringLiteral("&Asunto:"), Cuerpo);
    EditAsunto = new QLineEdit(Cuerpo);
    EditAsunto->setObjectName(QStringLiteral("EditAsunto"));
    EditAsunto->setMaxLength(255);
    etiquetaAsunto->setBuddy(EditAsunto);
    LabelEjemplo = new QLabel(Cuerpo);
    LabelEjemplo->setObjectName(QStringLiteral("LabelEjemplo"));
    // A subject containing something like "<b>" is shown as typed instead of being read as markup.
    LabelEjemplo->setTextFormat(Qt::PlainText);
    asunto->addWidget(etiquetaAsunto, 0, 0);
    asunto->addWidget(EditAsunto, 0, 1);
    asunto->addWidget(new QLabel(QStringLiteral("Ejemplo:"), Cuerpo), 1, 0);
    asunto->addWidget(LabelEjemplo, 1, 1);
    asunto->setColumnStretch(1, 1);
    v->addLayout(asunto);

    auto *herramientas = new QHBoxLayout;
    ComboFuente = new QFontComboBox(Cuerpo);
    ComboFuente->setObjectName(QStringLiteral("ComboFuente"));
    ComboTamano = new QComboBox(Cuerpo);
    ComboTamano->setObjectName(QStringLiteral("ComboTamano"));
    ComboTamano->setEditable(true);
    for (const char *t : kTamanos)
        ComboTamano->addItem(QString::fromLatin1(t));
    // Up to three digits, or none so that the box can be emptied while typing. An empty box and 0
    // get past this and are turned away in AplicarTamano.
    ComboTamano->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this));
    // A typed size is applied but not added to the list.
    ComboTamano->setInsertPolicy(QComboBox::NoInsert);
    ComboTamano->setMinimumContentsLength(3);
    ComboTamano->installEventFilter(this);
    // The box is editable, so keys and focus may arrive at its inner line edit; eventFilter treats
    // both objects alike.
    ComboTamano->lineEdit()->installEventFilter(this);
    herramientas->addWidget(ComboFuente, 1);
    herramientas->addWidget(ComboTamano);
    const auto boton = [this, herramientas](const char *nombre, const QString &texto,
                                            const QString &consejo, bool marcable) {
        auto *b = new QToolButton(Cuerpo);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(texto);
        b->setToolTip(consejo);
        b->setCheckable(marcable);
        b->setAutoRaise(true);
        b->setMinimumSize(25, 25);
        // A click leaves the focus in the body, so the user can go on typing with the new format.
        b->setFocusPolicy(Qt::NoFocus);
        herramientas->addWidget(b);
        return b;
    };
    BtnNegrita = boton("BtnNegrita", QStringLiteral("N"), QStringLiteral("Negrita (Ctrl+N)"), true);
    BtnCursiva = boton("BtnCursiva", QStringLiteral("K"), QStringLiteral("Cursiva (Ctrl+K)"), true);
    BtnSubrayado =
        boton("BtnSubrayado", QStringLiteral("S"), QStringLiteral("Subrayado (Ctrl+S)"), true);
    BtnColor = boton("BtnColor", QStringLiteral("Color"), QStringLiteral("Color (Ctrl+O)"), false);
    {
        QFont f = BtnNegrita->font();
        f.setBold(true);
        BtnNegrita->setFont(f);
        f = BtnCursiva->font();
        f.setItalic(true);
        BtnCursiva->setFont(f);
        f = BtnSubrayado->font();
        f.setUnderline(true);
        BtnSubrayado->setFont(f);
    }
    v->addLayout(herramientas);

    RichEdit1 = new QTextEdit(Cuerpo);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAcceptRichText(false); // pasted text takes the current format
    RichEdit1->installEventFilter(this);
    v->addWidget(RichEdit1, 1);

    auto *politicas = new QGridLayout;
    ComboEditar = ComboPolitica(Cuerpo, "ComboEditar");
    ComboReimprimir = ComboPolitica(Cuerpo, "ComboReimprimir");
    ComboFacturar = ComboPolitica(Cuerpo, "ComboFacturar");
    ComboAbonar = ComboPolitica(Cuerpo, "ComboAbonar");
    const auto etiqueta = [this](const QString &texto, QWidget *control) {
        auto *l = new QLabel(texto, Cuerpo);
        l->setBuddy(control);
        return l;
    };
    politicas->addWidget(etiqueta(QStringLiteral("Al e&ditar"), ComboEditar), 0, 0);
    politicas->addWidget(ComboEditar, 0, 1);
    politicas->addWidget(etiqueta(QStringLiteral("Al &reimprimir"), ComboReimprimir), 0, 2);
    politicas->addWidget(ComboReimprimir, 0, 3);
    LabelFacturar = etiqueta(QStringLiteral("Al &facturar otros docs."), ComboFacturar);
    politicas->addWidget(LabelFacturar, 1, 0);
    politicas->addWidget(ComboFacturar, 1, 1);
    LabelAbonar = etiqueta(QStringLiteral("Al a&bonar"), ComboAbonar);
    politicas->addWidget(LabelAbonar, 1, 2);
    politicas->addWidget(ComboAbonar, 1, 3);
    politicas->setColumnStretch(1, 1);
    politicas->setColumnStretch(3, 1);
    v->addLayout(politicas);

    // Connected after the tabs are added, because the first addTab already changes the current
    // index. When the signal comes, the controls still hold the kind in tipo_, so they are stored
    // before Mostrar overwrites them.
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int i) {
        Guardar();
        Mostrar(i);
    });
    connect(EditAsunto, &QLineEdit::textChanged, this, [this] { Ejemplo(); });
    connect(RichEdit1, &QTextEdit::currentCharFormatChanged, this,
            [this](const QTextCharFormat &f) { SeguirSeleccion(f); });
    // textActivated comes only from a choice by the user, not from the setCurrentFont in
    // SeguirSeleccion. The format carries nothing but the family, so size, weight and colour of
    // the text stay as they are.
    connect(ComboFuente, &QFontComboBox::textActivated, this, [this](const QString &familia) {
        QTextCharFormat f;
        f.setFontFamilies({familia});
        AplicarFormato(f);
        RichEdit1->setFocus();
    });
    connect(ComboTamano, &QComboBox::textActivated, this, [this] {
        AplicarTamano();
        RichEdit1->setFocus();
    });
    // A checkable button changes state before it emits clicked, so "on" is the state wanted for
    // the text.
    connect(BtnNegrita, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        AplicarFormato(f);
    });
    connect(BtnCursiva, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        AplicarFormato(f);
    });
    connect(BtnSubrayado, &QToolButton::clicked, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        AplicarFormato(f);
    });
    connect(BtnColor, &QToolButton::clicked, this, [this] { ElegirColor(); });

    const auto atajo = [this](const QKeySequence &teclas, auto accion) {
        auto *s = new QShortcut(teclas, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, accion);
    };
    // click() toggles the button and emits clicked, so the key follows the same path as the mouse
    // and the button shows the right state.
    atajo(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { BtnNegrita->click(); });
    atajo(QKeySequence(Qt::CTRL | Qt::Key_K), [this] { BtnCursiva->click(); });
    atajo(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { BtnSubrayado->click(); });
    atajo(QKeySequence(Qt::CTRL | Qt::Key_O), [this] { BtnColor->click(); });
    atajo(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ComboFuente->setFocus(); });
    atajo(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { ComboTamano->setFocus(); });

    // Ctrl+Tab reaches the tabs from every control.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != ComboTamano && w != ComboTamano->lineEdit() && w != RichEdit1)
            w->installEventFilter(this);
    // Comes last because it fills controls created all through the constructor. It also moves
    // tipo_ from -1 to the first kind.
    Mostrar(0);
    FijarTamanoDiseno(QSize(560, 460));
}

bool TVConCE::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress || evento->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(evento);
        // Ctrl+Tab and Ctrl+Shift+Tab go through the tabs, cyclically, from any control.
        const bool ctrl = k->modifiers() & Qt::ControlModifier;
        if (ctrl && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
            // Qt asks with ShortcutOverride before it looks for a shortcut. Accepting it makes the
            // combination arrive as a KeyPress, and only that one moves the tab, so one press
            // moves one tab.
            if (evento->type() == QEvent::ShortcutOverride) {
                evento->accept();
                return true;
            }
            const int n = TabControl1->count();
            // Shift+Tab usually arrives as Key_Backtab, but Key_Tab with Shift held is taken as
            // backwards too.
            const bool atras = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
            // Adding n - 1 steps back without a negative remainder. With four tabs, back from 0
            // gives (0 + 3) % 4 = 3 and forward from 3 gives (3 + 1) % 4 = 0. The change of index
            // then stores and shows the kinds through currentChanged.
            TabControl1->setCurrentIndex((TabControl1->currentIndex() + (atras ? n - 1 : 1)) % n);
            return true;
        }
        // Enter in the font or size box applies it and goes back to the body; it does not
        // accept the window.
        const bool intro = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (intro && evento->type() == QEvent::KeyPress &&
            (objeto == ComboTamano || objeto == ComboTamano->lineEdit() || objeto == ComboFuente ||
             objeto == ComboFuente->lineEdit())) {
            // A font name that is not in the list applies nothing, but the focus returns to the
            // body all the same.
            if (objeto == ComboTamano || objeto == ComboTamano->lineEdit())
                AplicarTamano();
            else if (const int i = ComboFuente->findText(ComboFuente->currentText()); i >= 0) {
                QTextCharFormat f;
                f.setFontFamilies({ComboFuente->itemText(i)});
                AplicarFormato(f);
            }
            RichEdit1->setFocus();
            return true;
        }
        // Escape in the body works as Cancelar, and returning true keeps the editor from handling
        // the key as well.
        if (objeto == RichEdit1 && k->key() == Qt::Key_Escape &&
            evento->type() == QEvent::KeyPress) {
            BtnCancelar->click();
            return true;
        }
    }
    // Entering the box remembers its text so that AplicarTamano can restore it; leaving the box
    // applies what was typed, without Enter. These events are not consumed, as the controls need
    // them for their own focus handling.
    if (objeto == ComboTamano || objeto == ComboTamano->lineEdit()) {
        if (evento->type() == QEvent::FocusIn)
            tamanoAlEntrar_ = ComboTamano->currentText();
        else if (evento->type() == QEvent::FocusOut)
            AplicarTamano();
    }
    return TVDialogo1::eventFilter(objeto, evento);
}

// Overwrites every control, so edits not yet stored by Guardar are lost. tipo has to be 0 to 3,
// since it indexes the arrays directly.
void TVConCE::Mostrar(int tipo)
{
    tipo_ = tipo;
    EditAsunto->setText(conf_.Asunto[tipo]);
    CargarCuerpoRtf(*RichEdit1->document(), conf_.Cuerpo[tipo]);
    RichEdit1->moveCursor(QTextCursor::Start);
    // Called directly because currentCharFormatChanged is emitted only when the format differs
    // from the previous one, and two bodies may begin with the same format.
    SeguirSeleccion(RichEdit1->currentCharFormat());
    ComboEditar->setCurrentIndex(conf_.Editar[tipo]);
    ComboReimprimir->setCurrentIndex(conf_.Reimprimir[tipo]);
    const bool facturar = tipo < 2;
    LabelFacturar->setVisible(facturar);
    ComboFacturar->setVisible(facturar);
    if (facturar)
        ComboFacturar->setCurrentIndex(conf_.Facturar[tipo]);
    LabelAbonar->setVisible(tipo == 0);
    ComboAbonar->setVisible(tipo == 0);
    // There is one Abonar for the whole configuration. Setting it while the box is hidden does no
    // harm, since Guardar reads it only for kind 0.
    ComboAbonar->setCurrentIndex(conf_.Abonar);
    // setText emits nothing when two kinds have the same subject, so the example is not left to
    // textChanged alone.
    Ejemplo();
}

void TVConCE::Guardar()
{
    // Nothing has been shown yet, so the controls hold no settings to store.
    if (tipo_ < 0)
        return;
    conf_.Asunto[tipo_] = EditAsunto->text();
    // A body nobody touched keeps its file's bytes.
    if (RichEdit1->document()->isModified())
        conf_.Cuerpo[tipo_] = CuerpoRtf(*RichEdit1->document());
    // The indexes are 0 to 2, the same range that Politica lets through when reading.
    conf_.Editar[tipo_] = ComboEditar->currentIndex();
    conf_.Reimprimir[tipo_] = ComboReimprimir->currentIndex();
    // For quotes and orders the box is hidden and still holds the value of an earlier kind;
    // besides, Facturar has no entry for them.
    if (tipo_ < 2)
        conf_.Facturar[tipo_] = ComboFacturar->currentIndex();
    if (tipo_ == 0)
        conf_.Abonar = ComboAbonar->currentIndex();
}

TConfDorizev TVConCE::Configuracion()
{
    Guardar();
    // The body is already in conf_, so another call returns the same bytes instead of generating
    // the RTF again.
    RichEdit1->document()->setModified(false);
    return conf_;
}

void TVConCE::Ejemplo()
{
    // For the default invoice subject this shows "Factura nº 1234 de" and the company's name.
    LabelEjemplo->setText(
        ExpandirPlantilla(EditAsunto->text(), QStringLiteral("1234"), EmpresaNombre));
}

void TVConCE::SeguirSeleccion(const QTextCharFormat &formato)
{
    const QFont fuente = formato.font();
    const QStringList familias = formato.fontFamilies().toStringList();
    // The boxes follow the text here, so they are set without emitting signals that could pass for
    // a choice by the user.
    const QSignalBlocker b1(ComboFuente), b2(ComboTamano);
    ComboFuente->setCurrentFont(QFont(familias.isEmpty() ? fuente.family() : familias.first()));
    // A format without its own size reports 0 or less; the document's default size is then the one
    // in effect.
    const double puntos = formato.fontPointSize() > 0
                              ? formato.fontPointSize()
                              : RichEdit1->document()->defaultFont().pointSizeF();
    // Rounded because the box takes digits only: 10.5 points is shown as 11.
    ComboTamano->setEditText(QString::number(qRound(puntos)));
    // setChecked does not emit clicked, so updating the three buttons does not apply a format back
    // to the text.
    BtnNegrita->setChecked(formato.fontWeight() >= QFont::DemiBold);
    BtnCursiva->setChecked(formato.fontItalic());
    BtnSubrayado->setChecked(formato.fontUnderline());
}

// Merging changes only the properties set in formato: making a selection with several fonts bold
// keeps each font.
void TVConCE::AplicarFormato(const QTextCharFormat &formato)
{
    // The selection takes it; without one, what is typed next.
    RichEdit1->mergeCurrentCharFormat(formato);
}

// Runs when a size is picked from the list, on Enter and when the box loses the focus, so it may
// run twice for one entry; the second time it applies the same size again.
void TVConCE::AplicarTamano()
{
    bool ok = false;
    const int puntos = ComboTamano->currentText().toInt(&ok);
    // An empty box fails the conversion, while "0" converts and has to be refused by its value.
    // With 12 shown on entering, typing 0 brings 12 back and leaves the text alone.
    if (!ok || puntos <= 0) {
        // Not a size: the one shown when the box was entered comes back.
        const QSignalBlocker b(ComboTamano);
        ComboTamano->setEditText(tamanoAlEntrar_);
        return;
    }
    QTextCharFormat f;
    f.setFontPointSize(puntos);
    AplicarFormato(f);
    // From now on this is the size that a later invalid entry falls back to.
    tamanoAlEntrar_ = QString::number(puntos);
}

void TVConCE::ElegirColor()
{
    // Text without a colour of its own has an empty brush, whose colour is black, so the dialog
    // opens on black.
    const QColor actual = RichEdit1->currentCharFormat().foreground().color();
    const QColor c = QColorDialog::getColor(actual, this, QStringLiteral("Color"));
    // The dialog returns an invalid colour when it is cancelled, and the text then keeps the one
    // it has.
    if (!c.isValid())
        return;
    QTextCharFormat f;
    f.setForeground(c);
    AplicarFormato(f);
}

// Returns the window without showing it; that is left to the caller.
QDialog *CrearConCE(QWidget *propietario)
{
    // Has to come before ConfDorizev(), which returns what is in memory without loading anything.
    LeerConfDorizev();
    auto *d = new TVConCE(propietario, ConfDorizev());
    // accepted is not emitted on Cancelar, so the edited copy is then dropped with the window.
    // Having d as context ends the connection when the window is destroyed.
    QObject::connect(d, &QDialog::accepted, d, [d] { AceptarConfDorizev(d->Configuracion()); });
    return d;
}
