// Unit Casillas390: the boxes of form 390 by name and the chain of values that depend on them.
//
// The computation, the windows' boxes and the file writer all work on one TModelo390: every
// amount box and every computed label is a value under its name ("ROB1", "ROC1", "LabelRG",
// "ProPorc3"...), the typed texts of the first page and the combo texts are texts under theirs
// ("EditCIF", "ComboCNAE2", "ProTipo1"...). Setting a value runs the chain of the box as typing
// into it does: a rate row's quota, the totals, the result, the settlement by administrations,
// the volume total and the pro-rata percentage. A label's value is what its text reads back (an
// amount rounded to the cent). The window is a view: it listens to Cambiado and shows.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class TModelo390 {
public:
    TModelo390();

    // A box's or a label's value (0 when never set).
    double Valor(const QString &nombre) const { return valores_.value(nombre, 0.0); }
    // Sets a box's value and runs its chain; every value that changes on the way is reported.
    void Fijar(const QString &nombre, double valor);
    QString Texto(const QString &nombre) const { return textos_.value(nombre); }
    void FijarTexto(const QString &nombre, const QString &texto) { textos_[nombre] = texto; }

    // "&Registro de devolución mensual": enables EditRegExp.
    bool RegExp() const { return regExp_; }
    void FijarRegExp(bool marcado);
    bool OpMay = false; // CheckOpMay
    // RadioAdmon: 0 only common territory, 1 several administrations; runs RadioAdmonClick.
    int Admon() const { return admon_; }
    void FijarAdmon(int indice);

    // The rate shown by a rate label ("ROT3" gives 18, "RQT1" gives 0.5); 0 for boxes without.
    static double TipoDe(const QString &casillaBase);
    // The quota label of a base box ("ROB1" gives "ROC1"); empty for boxes without one.
    static QString CuotaDe(const QString &casillaBase);
    // The boxes the computation fills, in the order it fills them.
    static const QStringList &CasillasCalculadas();
    // The pro-rata percentage of row n as the label shows it ("86 %").
    QString TextoPorcentaje(int fila) const;
    // A label's text as shown (amounts as "1.234,56 Euros"; LabelTerCom as "50 %").
    QString TextoEtiqueta(const QString &nombre) const;

    std::function<void(const QString &nombre)> Cambiado;

private:
    void Poner(const QString &nombre, double valor);
    void PonerEtiqueta(const QString &nombre, double valor);
    void Base1Change(const QString &base);
    void Base2Change(const QString &base);
    void CalculaBase1();
    void CalculaCuota1();
    void CalculaCuota2();
    void CalculaCuota3();
    void Resultado();
    void RadioAdmonClick();
    void ChangeTerritorios();
    void EditCompensacion1Change();
    void EditCompensacion2Change();
    void VOChange();
    void ProO1Change(int fila);
    double Suma(const QStringList &nombres) const;

    QHash<QString, double> valores_;
    QHash<QString, QString> textos_;
    bool regExp_ = false;
    int admon_ = 0;
};

// The boxes' name lists of the groups of the general regime.
QStringList Casillas390(const QString &prefijo, int desde, int hasta);
