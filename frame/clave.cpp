#include "frame/clave.h"

#include "core/mayusculas.h"
#include "core/bloqueored.h"
#include "core/crc.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"

#include "platform/db/table.h"
#include "platform/text/numformat.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStatusBar>
#include <QValidator>
#include <QVBoxLayout>

namespace {

constexpr int kLargoClave = 10;
const QString kCodigo = QStringLiteral("CODIGO");
const QString kClave = QStringLiteral("CLAVE");

// The edits echo "#" for every character typed.
class EcoAlmohadilla : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *opcion, const QWidget *widget,
                  QStyleHintReturn *retorno) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'#';
        return QProxyStyle::styleHint(hint, opcion, widget, retorno);
    }
};

QLineEdit *EditClave(QWidget *padre, QStyle *estilo)
{
    auto *e = new QLineEdit(padre);
    e->setMaxLength(kLargoClave);
    e->setEchoMode(QLineEdit::Password);
    e->setValidator(new TMayusculas(e));
    e->setStyle(estilo);
    return e;
}

void AbrirEmpresas(db::Table &t, db::Table::Access acceso)
{
    t.open(DirRed, QStringLiteral("EMPRESA.DBF"), kCodigo, acceso);
}

} // namespace

TVClave::TVClave(QWidget *propietario) : QDialog(propietario)
{
    setWindowTitle(QStringLiteral("Acceso restringido"));
    setModal(true);
    auto *estilo = new EcoAlmohadilla;
    estilo->setParent(this);

    Label1 = new QLabel(QStringLiteral("&Introduzca la clave actual:"), this);
    Edit1 = EditClave(this, estilo);
    Label1->setBuddy(Edit1);
    BitBtn1 = new QPushButton(QStringLiteral("&Aceptar"), this);
    BotonAyuda = new QPushButton(QStringLiteral("Ay&uda"), this);
    BotonAyuda->setEnabled(false);
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Label2 = new QLabel(QStringLiteral("Introduzca la &nueva clave:"), this);
    Edit2 = EditClave(this, estilo);
    Label2->setBuddy(Edit2);
    Label3 = new QLabel(QStringLiteral("&Verifique la nueva clave:"), this);
    Edit3 = EditClave(this, estilo);
    Label3->setBuddy(Edit3);
    BitBtn2 = new QPushButton(QStringLiteral("&Modificar"), this);
    BitBtn4 = new QPushButton(QStringLiteral("&Cancelar"), this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(Label1, 0, 0);
    rejilla->addWidget(Edit1, 0, 1);
    rejilla->addWidget(BitBtn1, 0, 2);
    rejilla->addWidget(BotonAyuda, 1, 2);
    rejilla->addWidget(Bevel1, 2, 0, 1, 3);
    rejilla->addWidget(Label2, 3, 0);
    rejilla->addWidget(Edit2, 3, 1);
    rejilla->addWidget(BitBtn2, 3, 2);
    rejilla->addWidget(Label3, 4, 0);
    rejilla->addWidget(Edit3, 4, 1);
    rejilla->addWidget(BitBtn4, 4, 2);
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    auto *cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(8, 8, 8, 8);
    cuerpo->addLayout(rejilla);
    raiz->addLayout(cuerpo);
    raiz->addWidget(StatusBar1);
    raiz->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connect(Edit3, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
}

QString TVClave::TextoClaveNoCabe(int maximo)
{
    return text::format(
        QStringLiteral("La tabla de empresas (EMPRESA.DBF) de esta instalación guarda la clave en "
                       "%d caracteres y la clave protegida no cabe en ellos. Actualice la "
                       "estructura de los datos con el programa de instalación antes de poner "
                       "una clave."),
        {maximo});
}

void TVClave::LeerClave()
{
    if (delLlamador_)
        return;
    db::Table t;
    AbrirEmpresas(t, db::Table::Access::ReadOnly);
    almacenado_ = t.findKey({codigo_}) ? t.fieldByName(kClave).asString().trimmed() : QString();
}

bool TVClave::PedirClave(const QString &codigo)
{
    modificar_ = false;
    codigo_ = codigo.left(5);
    LeerClave();
    if (almacenado_.isEmpty())
        return true;
    if (exec() != QDialog::Accepted)
        return false;
    if (EsTextoAntiguo(almacenado_))
        RenovarTextoAntiguo(Edit1->text());
    return true;
}

bool TVClave::ModificarClave(QString &texto, int maximo)
{
    modificar_ = true;
    delLlamador_ = true;
    codigo_ = EmpresaCodigo;
    almacenado_ = texto.trimmed();
    maximo_ = maximo;
    if (exec() != QDialog::Accepted)
        return false;
    texto = nuevo_;
    return true;
}

void TVClave::RenovarTextoAntiguo(const QString &clave)
{
    // The user is in whatever happens here: a table that cannot take the hash keeps the old text.
    try {
        db::Table t;
        AbrirEmpresas(t, db::Table::Access::ReadWrite);
        if (!t.findKey({codigo_}))
            return;
        db::Field &campo = t.fieldByName(kClave);
        const QString hash = TextoClave(clave);
        if (hash.size() > campo.size() || campo.asString().trimmed() != almacenado_)
            return;
        EditarConEspera(t);
        campo.setAsString(hash);
        t.post();
    } catch (...) {
        MostrarFallo();
    }
}

void TVClave::ParteNueva(bool visible)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{Bevel1, Label2, Label3, Edit2, Edit3, BitBtn2, BitBtn4})
        w->setVisible(visible);
}

void TVClave::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    Edit1->clear();
    if (modificar_ && almacenado_.isEmpty()) {
        BitBtn1Click(); // no current password: straight to the new one
        return;
    }
    Edit1->setEnabled(true);
    BitBtn1->setEnabled(true);
    ParteNueva(false);
    BitBtn2->setDefault(false);
    BitBtn1->setDefault(true);
    Edit1->setFocus();
}

void TVClave::BitBtn1Click()
{
    if (!ClaveCorrecta(Edit1->text(), almacenado_)) {
        MostrarError(TextoClaveIncorrecta);
        reject();
        return;
    }
    if (!modificar_) {
        accept();
        return;
    }
    Edit1->setEnabled(false);
    BitBtn1->setEnabled(false);
    BitBtn1->setDefault(false);
    ParteNueva(true);
    Edit2->clear();
    Edit3->clear();
    Edit2Change();
    BitBtn2->setDefault(true);
    Edit2->setFocus();
}

void TVClave::Edit2Change() { BitBtn2->setEnabled(Edit2->text() == Edit3->text()); }

void TVClave::BitBtn2Click()
{
    if (Edit2->text() != Edit3->text())
        return;
    if (Edit2->text().trimmed().isEmpty() && !Confirmar(TextoSinClave))
        return;
    const QString nuevo = TextoClave(Edit2->text());
    if (nuevo.size() > maximo_) {
        MostrarError(TextoClaveNoCabe(maximo_));
        reject();
        return;
    }
    nuevo_ = nuevo;
    accept();
}
