#include "frame/seleccionarcolor.h"

#include "core/mensajes.h"
#include "core/muestrascolor.h"
#include "core/tallasycolores.h"
#include "core/teclas.h"

#include <QApplication>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMuestra = 32; // side of a swatch on its button

QColor QColorDe(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
TColor TColorDe(const QColor &c) { return TColor(c.red() | c.green() << 8 | c.blue() << 16); }

} // namespace

TVSelCol::TVSelCol(QWidget *parent) : TVDialogo0(parent)
{
    setWindowTitle(QStringLiteral("Selección de color"));
    PedirColor = [this](TColor actual, TColor &elegido) {
        const QColor c = QColorDialog::getColor(QColorDe(actual), this);
        if (!c.isValid())
            return false;
        elegido = TColorDe(c);
        return true;
    };

    auto *rejilla = new QGridLayout(Panel1);
    Button1 = new QPushButton(QStringLiteral("Seleccionar color &principal"), Panel1);
    Button2 = new QPushButton(QStringLiteral("Seleccionar color &secundario"), Panel1);
    BitBtn8 = new QPushButton(QStringLiteral("&Intercambiar"), Panel1);
    rejilla->addWidget(Button1, 0, 0);
    rejilla->addWidget(Button2, 0, 1);
    rejilla->addWidget(BitBtn8, 0, 2);

    const char *titulos[5] = {"&Liso", "Listas &horizontales", "Listas &verticales", "&Cuadros",
                              "&Estampado"};
    auto *resultados = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        BitBtn[i] = new QPushButton(QString::fromUtf8(titulos[i]), Panel1);
        BitBtn[i]->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        BitBtn[i]->setIconSize(QSize(kMuestra, kMuestra));
        BitBtn[i]->setAutoDefault(false);
        resultados->addWidget(BitBtn[i]);
        connect(BitBtn[i], &QPushButton::clicked, this, [this, i] { BitBtn1Click(i); });
    }
    rejilla->addLayout(resultados, 1, 0, 1, 3);

    auto *recuperacion = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Código de &recuperación:"), Panel1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setMaxLength(7);
    Label1->setBuddy(Edit1);
    Edit1->installEventFilter(this);
    Button3 = new QPushButton(QStringLiteral("Rec&uperar color"), Panel1);
    Button3->setEnabled(false);
    recuperacion->addWidget(Label1);
    recuperacion->addWidget(Edit1);
    recuperacion->addWidget(Button3);
    recuperacion->addStretch(1);
    rejilla->addLayout(recuperacion, 2, 0, 1, 3);

    auto *botones = new QHBoxLayout;
    BotonAyuda = new QPushButton(QStringLiteral("&Ayuda"), Panel1);
    BotonAyuda->setEnabled(false);
    BotonCancelar = new QPushButton(QStringLiteral("&Cancelar"), Panel1);
    botones->addStretch(1);
    botones->addWidget(BotonAyuda);
    botones->addWidget(BotonCancelar);
    rejilla->addLayout(botones, 3, 0, 1, 3);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(false); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button1Click(true); });
    connect(BitBtn8, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(BotonCancelar, &QPushButton::clicked, this, &QDialog::reject);
    FijarTamanoDiseno(QSize(470, 210));
}

void TVSelCol::Iniciar(const QString &codigo)
{
    seleccion_.Iniciar(codigo);
    Refrescar();
    const int patron = seleccion_.Codigo.isEmpty() ? 0 : seleccion_.Codigo.at(0).digitValue();
    activo_ = patron >= 0 && patron <= 4 ? patron : 0;
    if (isVisible())
        BitBtn[activo_]->setFocus();
}

void TVSelCol::AlMostrar() { BitBtn[activo_]->setFocus(); }

bool TVSelCol::Elegir() { return exec() == QDialog::Accepted; }

void TVSelCol::Button1Click(bool secundario)
{
    TColor &color = secundario ? seleccion_.ColorSecundario : seleccion_.ColorPrincipal;
    TColor elegido = color;
    if (!PedirColor || !PedirColor(color, elegido))
        return;
    color = elegido;
    const QString principal = TSeleccionColor::DigitosReducidos(seleccion_.ColorPrincipal);
    if (principal == TSeleccionColor::DigitosReducidos(seleccion_.ColorSecundario))
        MostrarError(TextoColoresParecidos);
    seleccion_.SepararColores();
    Refrescar();
}

void TVSelCol::BitBtn1Click(int patron)
{
    seleccion_.Codigo = seleccion_.CodigoDePatron(QChar(u'0' + patron));
    accept();
}

void TVSelCol::BitBtn8Click()
{
    seleccion_.Intercambiar();
    Refrescar();
}

void TVSelCol::Edit1Change()
{
    const QString texto = Edit1->text();
    const bool valido = texto.size() == 7 && NormalizarColor(texto) == texto;
    Button3->setEnabled(valido);
    Button3->setDefault(valido);
}

void TVSelCol::Button3Click() { Iniciar(Edit1->text()); }

bool TVSelCol::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == Edit1 && evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString texto = tecla->text();
        const bool control =
            ConCtrl(tecla) && (tecla->key() == Qt::Key_C || tecla->key() == Qt::Key_V ||
                               tecla->key() == Qt::Key_X || tecla->key() == Qt::Key_Z);
        if (control || tecla->key() == Qt::Key_Backspace || texto.isEmpty())
            return false;
        const QChar c = texto.at(0).toUpper();
        if (EsDigito(c) || (c >= u'A' && c <= u'F')) {
            if (c != texto.at(0)) {
                Edit1->insert(QString(c));
                return true;
            }
            return false;
        }
        QApplication::beep();
        return true;
    }
    return TVDialogo0::eventFilter(objeto, evento);
}

void TVSelCol::DibujarBoton(QPushButton *boton, const QString &codigo, TColor contorno)
{
    QPixmap imagen(kMuestra, kMuestra);
    imagen.fill(Qt::transparent);
    {
        QPainter p(&imagen);
        p.setPen(QColorDe(contorno));
        p.setBrush(Qt::NoBrush);
        p.drawRect(RectanguloLTRB(0, 0, kMuestra, kMuestra));
        DibujarColor(p, RectanguloLTRB(1, 1, kMuestra - 1, kMuestra - 1), codigo);
    }
    boton->setIcon(QIcon(imagen));
}

void TVSelCol::Refrescar()
{
    const TColor contorno = seleccion_.ColorContorno();
    for (int i = 0; i < 5; ++i)
        DibujarBoton(BitBtn[i], seleccion_.CodigoDePatron(QChar(u'0' + i)), contorno);
}
