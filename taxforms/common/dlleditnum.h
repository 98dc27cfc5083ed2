// Unit DLLEditNum: the amount box of the tax forms.
//
// It is the program's numeric edit (core/editnum.h): the same keys, formats, currency switch,
// hint in the other currency and triangle, so a form's box behaves as the program's. The box
// adds the forms' readers of its text.
#pragma once

#include "core/editnum.h"

class TDLLNum : public TEditNum {
    Q_OBJECT
public:
    explicit TDLLNum(QWidget *parent = nullptr) : TEditNum(parent) {}
    double Valor() const { return TEditNum::Valor(); }
    qint64 ValorEntero() const { return RedondearEntero(Valor()); }
    void AsignarValor(double valor) { setValor(valor); }
    void AsignarValorEntero(qint64 valor) { setValor(double(valor)); }
};
