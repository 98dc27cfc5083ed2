#include "core/calculadora.h"

#include "core/mensajes.h"
#include "platform/text/numformat.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

constexpr double kPesetasPorEuro = 166.386;
const QString kError = QStringLiteral("- ERROR -  ");

// A key's failure; caught by the key itself.
struct FalloCalculo : std::runtime_error {
    FalloCalculo() : std::runtime_error("calculadora") {}
};

double Comprobado(double v)
{
    if (!std::isfinite(v))
        throw FalloCalculo();
    return v;
}

// b op a.
double Operar(TOperadorCalculadora op, double a, double b)
{
    switch (op) {
    case opSuma:
        return Comprobado(b + a);
    case opResta:
        return Comprobado(b - a);
    case opProducto:
        return Comprobado(b * a);
    case opCociente:
        if (a == 0)
            throw FalloCalculo();
        return Comprobado(b / a);
    case opPotencia:
        // The base must be positive, as always in this calculator; pow keeps whole powers exact
        // (4 ^ 2 is 16, not 15,99999...).
        if (!(b > 0))
            throw FalloCalculo();
        return Comprobado(std::pow(b, a));
    }
    throw FalloCalculo();
}

// The number typed so far ("12," reads as 12, "-" as 0).
double NumeroDe(const QString &entrada)
{
    QString t = entrada;
    t.remove(u'.');
    if (t.endsWith(u','))
        t.chop(1);
    if (t.isEmpty() || t == u"-")
        return 0;
    bool ok = false;
    const double v = text::strToFloat(t, &ok);
    if (!ok)
        throw FalloCalculo();
    return v;
}

} // namespace

int PrioridadOperador(TOperadorCalculadora op)
{
    switch (op) {
    case opSuma:
    case opResta:
        return 1;
    case opProducto:
    case opCociente:
        return 2;
    case opPotencia:
        return 3;
    }
    return 1;
}

QString CaracterOperador(TOperadorCalculadora op)
{
    static const QString caracteres[] = {QStringLiteral("+"), QStringLiteral("-"),
                                         QStringLiteral("×"), QStringLiteral("÷"),
                                         QStringLiteral("^")};
    return caracteres[op];
}

QString FormatoCalculadora(double valor) { return text::formatFloat(u"#,##0.#####", valor); }

// ---- TCalculadora ----

TCalculadora::TCalculadora() { PulsaAC(); }

template <typename F>
void TCalculadora::Proteger(F &&accion)
{
    try {
        accion();
    } catch (const std::exception &) {
        MostrarErrorCalculadora();
    }
}

void TCalculadora::MostrarErrorCalculadora()
{
    PulsaAC();
    pantalla_ = kError;
}

void TCalculadora::MostrarTexto(const QString &texto) { pantalla_ = texto + QStringLiteral("  "); }

void TCalculadora::MostrarValor()
{
    QString t = valor_ == 0 ? QStringLiteral("0") : FormatoCalculadora(valor_);
    if (entrada_.endsWith(text::kDecimalSeparator))
        t += text::kDecimalSeparator;
    MostrarTexto(t);
}

void TCalculadora::VaciarSiResultado()
{
    if (resultado_)
        PulsaAC();
}

void TCalculadora::QuitarIgual()
{
    if (operador_ == u"=")
        operador_.clear();
}

double TCalculadora::Apilar(TOperadorCalculadora op, double valor)
{
    // Every entry waiting at this level whose operator binds at least as tightly as the new one
    // takes its right operand now, so equal priorities combine from left to right and the stack
    // keeps strictly rising priorities (at most three entries).
    auto &pila = pilas_[nivel_];
    while (!pila.isEmpty() && PrioridadOperador(pila.last().op) >= PrioridadOperador(op)) {
        valor = Operar(pila.last().op, valor, pila.last().valor);
        pila.removeLast();
    }
    pila.append({valor, op});
    return valor;
}

double TCalculadora::CerrarNivel(double valor)
{
    auto &pila = pilas_[nivel_];
    while (!pila.isEmpty()) {
        valor = Operar(pila.last().op, valor, pila.last().valor);
        pila.removeLast();
    }
    --nivel_;
    return valor;
}

double TCalculadora::EvaluarTodo(double valor)
{
    while (nivel_ >= 1)
        valor = CerrarNivel(valor);
    return valor;
}

void TCalculadora::PulsaNumero(int digito)
{
    Proteger([&] {
        VaciarSiResultado();
        if (nuevoNumero_) {
            QuitarIgual();
            entrada_.clear();
        }
        const qsizetype coma = entrada_.indexOf(text::kDecimalSeparator);
        if (coma >= 0 && entrada_.size() - coma - 1 >= 10)
            return;
        if (entrada_.size() <= 10) {
            const QString candidata =
                entrada_ == u"0" ? QString::number(digito) : entrada_ + QString::number(digito);
            valor_ = NumeroDe(candidata);
            entrada_ = candidata;
            MostrarTexto(entrada_);
        }
        nuevoNumero_ = false;
    });
}

void TCalculadora::PulsaPunto()
{
    Proteger([&] {
        VaciarSiResultado();
        if (nuevoNumero_) {
            QuitarIgual();
            entrada_ = QStringLiteral("0");
            valor_ = 0;
        }
        if (!entrada_.contains(text::kDecimalSeparator) && entrada_.size() <= 10) {
            MostrarTexto(FormatoCalculadora(valor_) + text::kDecimalSeparator);
            entrada_ += text::kDecimalSeparator;
        }
        nuevoNumero_ = false;
    });
}

void TCalculadora::PulsaBor()
{
    Proteger([&] {
        VaciarSiResultado();
        if (nuevoNumero_) {
            entrada_ = QStringLiteral("0");
            QuitarIgual();
        }
        if (!entrada_.isEmpty()) {
            entrada_.chop(1);
            if (entrada_.isEmpty() || entrada_ == u"-")
                entrada_ = QStringLiteral("0");
            valor_ = NumeroDe(entrada_);
            MostrarValor();
        }
        nuevoNumero_ = false;
    });
}

void TCalculadora::PulsaC()
{
    entrada_ = QStringLiteral("0");
    valor_ = 0;
    MostrarValor();
    resultado_ = false;
}

void TCalculadora::PulsaAC()
{
    nivel_ = 1;
    for (auto &pila : pilas_)
        pila.clear();
    operador_.clear();
    nuevoNumero_ = true;
    PulsaC();
}

void TCalculadora::PulsaOperador(TOperadorCalculadora op)
{
    Proteger([&] {
        auto &pila = pilas_[nivel_];
        if (nuevoNumero_ && !resultado_ && operador_ != u"=" && !pila.isEmpty()) {
            // The user corrects the operator just pressed: the entry it made is taken back and
            // made again with the new one, which may now bind an earlier entry.
            const Pendiente ultima = pila.takeLast();
            valor_ = Apilar(op, ultima.valor);
        } else {
            valor_ = Apilar(op, valor_);
            nuevoNumero_ = true;
            resultado_ = false;
        }
        MostrarValor();
        operador_ = CaracterOperador(op);
    });
}

void TCalculadora::PulsaRETURN()
{
    Proteger([&] {
        valor_ = EvaluarTodo(valor_);
        entrada_ = FormatoCalculadora(valor_);
        MostrarValor();
        operador_ = QStringLiteral("=");
        nuevoNumero_ = true;
        resultado_ = false;
        nivel_ = 1;
        for (auto &pila : pilas_)
            pila.clear();
    });
}

void TCalculadora::PulsaPORCENTAJE()
{
    Proteger([&] {
        const auto &pila = pilas_[nivel_];
        if (!pila.isEmpty()) {
            valor_ = Comprobado(pila.last().valor * valor_ / 100);
            MostrarValor();
            nuevoNumero_ = true;
        }
        resultado_ = false;
    });
}

void TCalculadora::PulsaSIGNO()
{
    Proteger([&] {
        if (resultado_ && operador_ != u"=")
            PulsaAC();
        // A value not being typed (a recalled memory, a percentage) is shown by its own text,
        // so that the sign goes on what the display shows.
        if (nuevoNumero_)
            entrada_ = valor_ == 0 ? QStringLiteral("0") : FormatoCalculadora(valor_);
        if (entrada_ != u"0") {
            if (entrada_.startsWith(u'-'))
                entrada_.remove(0, 1);
            else
                entrada_.prepend(u'-');
            valor_ = -valor_;
            MostrarTexto(entrada_);
        }
    });
}

void TCalculadora::PulsaABRE()
{
    if (nivel_ >= 6)
        return;
    MostrarTexto(QStringLiteral("[( ") + QString::number(nivel_));
    ++nivel_;
    pilas_[nivel_].clear();
    valor_ = 0;
    entrada_ = QStringLiteral("0");
}

void TCalculadora::PulsaCIERRA()
{
    Proteger([&] {
        if (nivel_ <= 1)
            return;
        valor_ = CerrarNivel(valor_);
        entrada_ = FormatoCalculadora(valor_);
        MostrarValor();
        resultado_ = true;
        operador_ = QString::number(nivel_) + QStringLiteral(")]");
    });
}

void TCalculadora::PulsaMIN()
{
    memoria_ = valor_;
    memoriaEncendida_ = memoria_ != 0;
}

void TCalculadora::PulsaMR()
{
    valor_ = memoria_;
    nuevoNumero_ = true;
    MostrarValor();
    resultado_ = false;
}

void TCalculadora::PulsaMem(bool sumar)
{
    Proteger([&] {
        memoria_ = Comprobado(sumar ? memoria_ + valor_ : memoria_ - valor_);
        nuevoNumero_ = true;
        memoriaEncendida_ = memoria_ != 0;
    });
}

void TCalculadora::PulsaEuro()
{
    PulsaC();
    valor_ = kPesetasPorEuro;
    entrada_ = FormatoCalculadora(valor_);
    MostrarValor();
    nuevoNumero_ = false;
}

QString TCalculadora::TextoPortapapeles() const { return text::floatToStr(valor_); }

bool TCalculadora::Pegar(const QString &texto)
{
    bool ok = false;
    const double v = text::strToFloat(texto.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    PulsaC();
    valor_ = v;
    entrada_ = FormatoCalculadora(valor_);
    MostrarValor();
    return true;
}

void TCalculadora::Empezar(double valor)
{
    PulsaAC();
    valor_ = valor;
    entrada_ = FormatoCalculadora(valor_);
    MostrarValor();
    resultado_ = true;
}

// ---- TVCalculadora ----

TVCalculadora::TVCalculadora(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VCalculadora"));
    setWindowTitle(QStringLiteral("Calculadora"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setProperty("HelpContext", 276);

    auto *pantalla = new QWidget(this);
    pantalla->setAutoFillBackground(true);
    pantalla->setStyleSheet(QStringLiteral("background: black; color: lime;"));
    auto *fila = new QHBoxLayout(pantalla);
    fila->setContentsMargins(4, 2, 4, 2);
    LabelM = new QLabel(QStringLiteral("M"), pantalla);
    LabelM->setObjectName(QStringLiteral("LabelM"));
    LabelOp = new QLabel(pantalla);
    LabelOp->setObjectName(QStringLiteral("LabelOp"));
    LabelOp->setMinimumWidth(30);
    PantallaPanel = new QLabel(pantalla);
    PantallaPanel->setObjectName(QStringLiteral("PantallaPanel"));
    PantallaPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont grande = PantallaPanel->font();
    grande.setPointSize(grande.pointSize() + 4);
    grande.setBold(true);
    PantallaPanel->setFont(grande);
    fila->addWidget(LabelM);
    fila->addWidget(LabelOp);
    fila->addWidget(PantallaPanel, 1);

    auto *rejilla = new QGridLayout;
    rejilla->setSpacing(2);
    auto &m = maquina_;
    auto poner = [&](int f, int c, QPushButton *b) { rejilla->addWidget(b, f, c); };
    poner(0, 0, Boton(u"ButtonMIN"_qs, u"Min"_qs, u"I"_qs, [&m] { m.PulsaMIN(); }));
    poner(0, 1, Boton(u"ButtonMR"_qs, u"MR"_qs, u"R"_qs, [&m] { m.PulsaMR(); }));
    poner(0, 2, Boton(u"ButtonMSUM"_qs, u"M+"_qs, u"Ctrl++"_qs, [&m] { m.PulsaMem(true); }));
    poner(0, 3, Boton(u"ButtonMRES"_qs, u"M-"_qs, u"Ctrl+-"_qs, [&m] { m.PulsaMem(false); }));
    poner(0, 4, Boton(u"ButtonAC"_qs, u"AC"_qs, u"A"_qs, [&m] { m.PulsaAC(); }));
    poner(1, 0, Boton(u"ButtonABRE"_qs, u"[(···"_qs, u"("_qs, [&m] { m.PulsaABRE(); }));
    poner(1, 1, Boton(u"ButtonCIERRA"_qs, u"···)]"_qs, u")"_qs, [&m] { m.PulsaCIERRA(); }));
    poner(1, 2, Boton(u"ButtonPOT"_qs, u"^"_qs, u"P"_qs, [&m] { m.PulsaOperador(opPotencia); }));
    poner(1, 3, Boton(u"ButtonBOR"_qs, u"¬"_qs, u"Borr"_qs, [&m] { m.PulsaBor(); }));
    poner(1, 4, Boton(u"ButtonC"_qs, u"C"_qs, u"C"_qs, [&m] { m.PulsaC(); }));
    const int filas[] = {5, 4, 4, 4, 3, 3, 3, 2, 2, 2};
    const int columnas[] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    for (int d = 0; d <= 9; ++d)
        poner(filas[d], columnas[d],
              Boton(u"Button"_qs + QString::number(d), QString::number(d), QString::number(d),
                    [&m, d] { m.PulsaNumero(d); }));
    poner(5, 1, Boton(u"ButtonPUNTO"_qs, u"."_qs, u","_qs, [&m] { m.PulsaPunto(); }));
    poner(5, 2, Boton(u"Button10"_qs, u"±"_qs, u"S, _"_qs, [&m] { m.PulsaSIGNO(); }));
    poner(2, 3, Boton(u"ButtonDIV"_qs, u"÷"_qs, u"/"_qs, [&m] { m.PulsaOperador(opCociente); }));
    poner(2, 4, Boton(u"ButtonPOR"_qs, u"%"_qs, u"%"_qs, [&m] { m.PulsaPORCENTAJE(); }));
    poner(3, 3, Boton(u"ButtonMUL"_qs, u"×"_qs, u"*"_qs, [&m] { m.PulsaOperador(opProducto); }));
    poner(3, 4, Boton(u"ButtonEuro"_qs, u"€"_qs, u"€ o E = 166'386"_qs, [&m] { m.PulsaEuro(); }));
    poner(4, 3, Boton(u"ButtonMEN"_qs, u"-"_qs, u"-"_qs, [&m] { m.PulsaOperador(opResta); }));
    poner(5, 3, Boton(u"ButtonMAS"_qs, u"+"_qs, u"+"_qs, [&m] { m.PulsaOperador(opSuma); }));
    poner(4, 4, Boton(u"ButtonRET"_qs, u"="_qs, u"Intro"_qs, [&m] { m.PulsaRETURN(); }));
    BitBtn1 = new QPushButton(QStringLiteral("✔"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Ctrl+Intro"));
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        maquina_.PulsaRETURN();
        Mostrar();
        accept();
    });
    rejilla->addWidget(BitBtn1, 5, 4);

    auto *todo = new QVBoxLayout(this);
    todo->setContentsMargins(4, 4, 4, 4);
    todo->addWidget(pantalla);
    todo->addLayout(rejilla);
    Mostrar();
}

QPushButton *TVCalculadora::Boton(const QString &nombre, const QString &titulo,
                                  const QString &pista, std::function<void()> accion)
{
    auto *b = new QPushButton(titulo, this);
    b->setObjectName(nombre);
    b->setToolTip(pista);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    b->setMinimumWidth(36);
    connect(b, &QPushButton::clicked, this, [this, accion = std::move(accion)] {
        accion();
        Mostrar();
    });
    return b;
}

void TVCalculadora::Mostrar()
{
    PantallaPanel->setText(maquina_.Pantalla());
    LabelOp->setText(maquina_.Operador());
    LabelM->setStyleSheet(maquina_.MemoriaEncendida()
                              ? QStringLiteral("background: blue; color: white;")
                              : QStringLiteral("background: navy; color: gray;"));
}

bool TVCalculadora::Calcular(double &valor)
{
    maquina_.Empezar(valor);
    Mostrar();
    if (exec() != QDialog::Accepted)
        return false;
    valor = maquina_.Valor();
    return true;
}

void TVCalculadora::VentanaHerramienta()
{
    const QSize cliente = size();
    setWindowFlags(Qt::Tool);
    resize(cliente);
}

void TVCalculadora::keyPressEvent(QKeyEvent *event)
{
    auto &m = maquina_;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool teclado = event->modifiers() & Qt::KeypadModifier;
    const int k = event->key();
    if (k == Qt::Key_Escape) {
        reject();
        return;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        m.PulsaRETURN();
        Mostrar();
        if (ctrl)
            accept();
        return;
    }
    if (ctrl) {
        if (k == Qt::Key_C || k == Qt::Key_X) {
            QApplication::clipboard()->setText(m.TextoPortapapeles());
            if (k == Qt::Key_X)
                m.PulsaC();
        } else if (k == Qt::Key_V) {
            m.Pegar(QApplication::clipboard()->text());
        } else if (k == Qt::Key_Plus && teclado) {
            m.PulsaMem(true);
        } else if (k == Qt::Key_Minus && teclado) {
            m.PulsaMem(false);
        } else if (k == Qt::Key_0 && teclado) {
            for (int i = 0; i < 3; ++i)
                m.PulsaNumero(0);
        } else {
            QDialog::keyPressEvent(event);
            return;
        }
        Mostrar();
        return;
    }
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
        m.PulsaBor();
        Mostrar();
        return;
    }
    if (k == Qt::Key_Home) {
        m.PulsaAC();
        Mostrar();
        return;
    }
    const QString texto = event->text().toUpper();
    if (texto.size() != 1 || !texto.at(0).isPrint()) {
        QDialog::keyPressEvent(event);
        return;
    }
    const QChar c = texto.at(0);
    if (c.isDigit() && c.unicode() < 128)
        m.PulsaNumero(c.digitValue());
    else if (c == u',' || c == u'.')
        m.PulsaPunto();
    else if (c == u'+')
        m.PulsaOperador(opSuma);
    else if (c == u'-')
        m.PulsaOperador(opResta);
    else if (c == u'*')
        m.PulsaOperador(opProducto);
    else if (c == u'/')
        m.PulsaOperador(opCociente);
    else if (c == u'^' || c == u'P')
        m.PulsaOperador(opPotencia);
    else if (c == u'%')
        m.PulsaPORCENTAJE();
    else if (c == u'S' || c == u'_')
        m.PulsaSIGNO();
    else if (c == u'(')
        m.PulsaABRE();
    else if (c == u')')
        m.PulsaCIERRA();
    else if (c == u'A')
        m.PulsaAC();
    else if (c == u'C')
        m.PulsaC();
    else if (c == u'I')
        m.PulsaMIN();
    else if (c == u'R')
        m.PulsaMR();
    else if (c == u'E' || c == u'€')
        m.PulsaEuro();
    else {
        QChar nula = c;
        AnularTecla(nula);
    }
    Mostrar();
}
