// The dialog "Ordenar gastos": see vordgastos.h.
#include "treasury/vordgastos.h"

#include "core/animacion.h"
#include "core/comun.h"
#include "core/cursorespera.h"
#include "core/editnum.h"
#include "core/mensajes.h"
#include "core/seriesdocumentos.h"
#include "core/textos.h"
#include "frame/cerrartablas.h"
#include "frame/lanzadores.h"
#include "platform/db/error.h"
#include "treasury/ordgastos.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

TVOrdGas::TVOrdGas(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VOrdGas"));
    setWindowTitle(QStringLiteral("Ordenar gastos"));
    auto *rejilla = new QGridLayout(Cuerpo);
    auto *label1 = new QLabel(QStringLiteral("Ejercicio a &ordenar:"), Cuerpo);
    EditNum1 = new TEditNum(Cuerpo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    EditNum1->setEntero(true);
    EditNum1->setMaxLength(5);
    const int ano = QDate::currentDate().year();
    EditNum1->setValor(ano);
    label1->setBuddy(EditNum1);
    auto *label2 = new QLabel(QStringLiteral("&Serie:"), Cuerpo);
    ComboSerie = new QComboBox(Cuerpo);
    ComboSerie->setObjectName(QStringLiteral("ComboSerie"));
    ComboSerie->setEditable(true);
    label2->setBuddy(ComboSerie);
    auto *label3 = new QLabel(QStringLiteral("&Número de justificante inicial:"), Cuerpo);
    Edit1 = new QLineEdit(Cuerpo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(7);
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), Edit1));
    // The last two digits of the year, zero-padded, followed by 00001: 2025 gives "2500001" and
    // 2007 gives "0700001", which fills the seven characters the field accepts.
    Edit1->setText(QStringLiteral("%1").arg(ano % 100, 2, 10, QChar(u'0')) +
                   QStringLiteral("00001"));
    label3->setBuddy(Edit1);
    Animate1 = new TAnimacion(AnimacionOptimizando, Cuerpo);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->DetenerEnUltimo();
    rejilla->addWidget(label1, 0, 0);
    rejilla->addWidget(EditNum1, 0, 1);
    rejilla->addWidget(label2, 1, 0);
    rejilla->addWidget(ComboSerie, 1, 1);
    rejilla->addWidget(label3, 2, 0);
    rejilla->addWidget(Edit1, 2, 1);
    rejilla->addWidget(Animate1, 0, 2, 3, 1, Qt::AlignCenter);
    // Drops the connections already made to the button before this point, so a click runs
    // BitBtn1Click alone.
    BtnAceptar->disconnect();
    connect(BtnAceptar, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(EditNum1, &QLineEdit::textChanged, this, [this] { Valida(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Valida(); });
    // The initial texts were set before the connections existed, so the button's state is worked
    // out once by hand.
    Valida();
    resize(440, 170);
}

void TVOrdGas::showEvent(QShowEvent *event)
{
    TVDialogo1::showEvent(event);
    // The text is taken before the list is filled and put back afterwards, so a series typed or
    // chosen in an earlier showing survives; when it was empty, the combo keeps what LlenarSeries
    // left. A database error is reported and the dialog still opens.
    const QString antes = ComboSerie->currentText();
    try {
        LlenarSeries(ComboSerie, tdGastos);
    } catch (const db::EngineError &e) {
        MostrarError(e.message());
    }
    if (!antes.isEmpty())
        ComboSerie->setCurrentText(antes);
    EditNum1->setFocus();
}

void TVOrdGas::Valida()
{
    BtnAceptar->setEnabled(!EditNum1->text().trimmed().isEmpty() &&
                           Edit1->text().contains(QRegularExpression(QStringLiteral("[0-9]"))));
}

void TVOrdGas::BitBtn1Click()
{
    // A disabled button emits no click, but this method is public and can be called directly, so
    // the condition set by Valida is checked again.
    if (!BtnAceptar->isEnabled())
        return;
    if (!Confirmar(QStringLiteral("Antes de reordenar sería conveniente que realizara una copia de "
                                  "seguridad de la empresa.\r\r¿Desea reordenar ahora?")))
        return;
    const int ano = AnoDeOrdenar(int(ValorEntero(EditNum1)));
    const QString serie = AjustarAncho(ComboSerie->currentText(), 3);
    // Declared outside the block so the result outlives the wait cursor object, which is destroyed
    // before an error message can appear.
    ResultadoOrdenarGastos r;
    {
        TCursorEspera espera;
        Animate1->Iniciar();
        const QString d(DigitoActividad);
        // The four names carry the activity digit before the extension, so a digit of 1 gives
        // "gastos1.dbf", "conteni1.dbf" and so on. They are closed before OrdenarGastos and
        // reopened after it, ahead of EnviarSerie.
        CerrarTablas({QStringLiteral("gastos") + d + QStringLiteral(".dbf"),
                      QStringLiteral("conteni") + d + QStringLiteral(".dbf"),
                      QStringLiteral("plazos") + d + QStringLiteral(".dbf"),
                      QStringLiteral("bienes") + d + QStringLiteral(".dbf")});
        r = OrdenarGastos(ano, serie, Edit1->text());
        ReabrirTablas();
        Animate1->DetenerEnUltimo();
    }
    // Success shows no message: announcing the series is its visible effect. Any other ending
    // shows the text that OrdenarGastos put in the result.
    if (r.fin == FinOrdenarGastos::Ordenado)
        EnviarSerie(tdGastos, serie);
    else
        MostrarError(r.mensaje);
}

void RegistrarOrdenarGastos()
{
    RegistrarDialogo(QStringLiteral("OrdGas1"),
                     [](QWidget *propietario) -> QDialog * { return new TVOrdGas(propietario); });
}
