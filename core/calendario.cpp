#include "core/calendario.h"

#include "core/calend.h"
#include "core/reloj.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TVCalendario::TVCalendario(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VCalendario"));
    setWindowTitle(QStringLiteral("Selección de una fecha"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setProperty("HelpContext", 274);
    QFont negrita = font();
    negrita.setBold(true);
    negrita.setPointSize(8);
    setFont(negrita);

    auto boton = [this](const char *nombre, const QString &glifo, const QString &pista) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(glifo);
        b->setToolTip(pista);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton1 = boton("SpeedButton1", QStringLiteral("«"), QStringLiteral("Año anterior"));
    PrevMonthBtn = boton("PrevMonthBtn", QStringLiteral("‹"), QStringLiteral("Mes anterior"));
    NextMonthBtn = boton("NextMonthBtn", QStringLiteral("›"), QStringLiteral("Mes siguiente"));
    SpeedButton2 = boton("SpeedButton2", QStringLiteral("»"), QStringLiteral("Año siguiente"));

    Titulo = new QLabel(this);
    Titulo->setObjectName(QStringLiteral("Titulo"));
    Titulo->setAlignment(Qt::AlignCenter);
    Titulo->setAutoFillBackground(true);
    Titulo->setStyleSheet(QStringLiteral("background: navy; color: white;"));

    Calend1 = new TCalend(this);
    Calend1->setObjectName(QStringLiteral("Calend1"));
    Calend1->setStartOfWeek(1);
    Calend1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    QAction *irAHoy = PopupMenu1->addAction(QStringLiteral("&Ir a hoy"));
    irAHoy->setObjectName(QStringLiteral("Irahoy1"));
    connect(irAHoy, &QAction::triggered, this, [this] { Calend1->FijarFechaCalendario(Hoy()); });
    connect(Calend1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(Calend1->mapToGlobal(p)); });

    connect(PrevMonthBtn, &QToolButton::clicked, Calend1, &TCalend::MesAnterior);
    connect(NextMonthBtn, &QToolButton::clicked, Calend1, &TCalend::MesSiguiente);
    connect(SpeedButton1, &QToolButton::clicked, Calend1, &TCalend::AnoAnterior);
    connect(SpeedButton2, &QToolButton::clicked, Calend1, &TCalend::AnoSiguiente);
    connect(Calend1, &TCalend::OnChange, this, &TVCalendario::Calend1Change);
    connect(Calend1, &TCalend::dobleClic, this, &QDialog::accept);

    auto *cabecera = new QHBoxLayout;
    cabecera->setSpacing(0);
    cabecera->addWidget(SpeedButton1);
    cabecera->addWidget(PrevMonthBtn);
    cabecera->addWidget(Titulo, 1);
    cabecera->addWidget(NextMonthBtn);
    cabecera->addWidget(SpeedButton2);
    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(2, 2, 2, 2);
    todo->setSpacing(2);
    todo->addLayout(cabecera);
    todo->addWidget(Calend1, 1);

    // The window previews the keys of the calendar.
    Calend1->installEventFilter(this);
    Calend1->setFocus();
    Calend1Change();
}

void TVCalendario::FijarFecha(const QDate &fecha) { Calend1->FijarFechaCalendario(fecha); }

QDate TVCalendario::Fecha() const { return Calend1->Fecha(); }

void TVCalendario::Calend1Change()
{
    const QDate f = Calend1->Fecha();
    const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    Titulo->setText(espanol.standaloneMonthName(f.month(), QLocale::LongFormat) +
                    QStringLiteral(", ") + QString::number(f.year()));
}

bool TVCalendario::Tecla(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_PageUp:
        ctrl ? Calend1->AnoAnterior() : Calend1->MesAnterior();
        return true;
    case Qt::Key_PageDown:
        ctrl ? Calend1->AnoSiguiente() : Calend1->MesSiguiente();
        return true;
    case Qt::Key_H:
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            Calend1->FijarFechaCalendario(Hoy());
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TVCalendario::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == Calend1 && evento->type() == QEvent::KeyPress &&
        Tecla(static_cast<QKeyEvent *>(evento)))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

void TVCalendario::keyPressEvent(QKeyEvent *event)
{
    if (!Tecla(event))
        QDialog::keyPressEvent(event);
}
