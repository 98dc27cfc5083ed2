// The label format of a label dialog: which file it prints with (remembered per company in
// formatos.ini under the format's base name), the report built from it and kept between prints,
// and the run of the format editor on it.
#pragma once

#include "output/imprform.h"

#include <QString>

#include <bitset>
#include <functional>
#include <memory>

class QPushButton;
class QWidget;

class TFormatoEtiquetas {
public:
    TFormatoEtiquetas(QString base, const TCatalogo &catalogo);
    TFormatoEtiquetas(const TFormatoEtiquetas &) = delete;
    TFormatoEtiquetas &operator=(const TFormatoEtiquetas &) = delete;

    const QString &Base() const { return base_; }
    const TCatalogo &Catalogo() const { return catalogo_; }
    // The format file: the one remembered for the company, else the company's own copy.
    const QString &Ruta();
    bool Recargar() const { return recargar_; }

    // Prints the labels with the line callback (label layout, the format's copies); true when
    // the format loaded. The first label position is asked by the engine when the format says.
    bool Imprimir(const TValorLinea &lineas);
    // The same, giving the engine's account of the run (the copies laid out and their jobs).
    TResultadoFormato ImprimirResultado(const TValorLinea &lineas);
    // Whether the format last loaded is a graphic one (a text format goes to a port, no job).
    bool Grafico() const { return estado_.Grafico; }
    // Runs the format editor on the file with the whole catalogue (label formats); an edited
    // format is read again at the next print.
    void Configurar(QWidget *ventana);
    // Stores the choice in formatos.ini and frees the report: before another company is opened
    // and when the dialog goes.
    void Reiniciar();
    // "Imprimir con "file"" and "Configurar "file"" as the buttons' hints.
    void Sugerencias(QPushButton *imprimir, QPushButton *configurar);

private:
    QString base_;
    const TCatalogo &catalogo_;
    QString ruta_;
    bool recargar_ = true;
    std::unique_ptr<TInformeFormato> informe_;
    TEstadoFormato estado_;
};

// The format editor the label dialogs open (ConfiguraFormato of the program's own editor unless
// replaced); returns the previous one. For tests.
using TConfiguradorEtiquetas = std::function<bool(
    QWidget *ventana, QString &fichero, const QString &dirEmpresa, const QString &nombreBase,
    quint8 flag, const TCatalogo &campos, const std::bitset<256> &habilitados)>;
TConfiguradorEtiquetas FijarConfiguradorEtiquetas(TConfiguradorEtiquetas configurador);
