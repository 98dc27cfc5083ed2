// The options dialog's page of sizes, colours and batches ("Moda" and "Alimentación /
// Medicamentos"): whether the company's articles carry sizes, colours or batches, and the
// company's lists of size codes and colours.
//
// Sizes and colours exclude batches: ticking one side unticks the other. Every cell the user or
// the program sets goes through the list rules of core/listastyc.h, so no two rows share a size
// code, a colour name or a colour code. The page changes nothing by itself: the dialog's Aceptar
// reads Cambio() and the lists (Tallas(), Colores()) and runs the switch of tables
// (core/cambiotallas.h). Everything runs on the GUI thread.
#pragma once

#include "core/cambiotallas.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QPushButton;
class THintStringGrid;

class TPaginaTyC : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaTyC(QWidget *parent = nullptr);

    // Loads the check boxes from UsarTallas, UsarColores and UsarTrazabilidad and the grids from
    // ListaTallas and ListaColores (an entry: 7-character code and name).
    void Cargar();
    // The switches as they were and as the page leaves them.
    TCambioTallas Cambio() const;
    // The codes of the sizes grid and code plus name of every colour row.
    QStringList Tallas() const;
    QStringList Colores() const;

    // The picker of a colour code, replaceable by tests: given the row's code, true with the
    // code picked. By default the "Selección de color" dialog.
    std::function<bool(const QString &actual, QString &elegido)> ElegirColor;
    // Esc in a grid: the dialog closes as by Cancel.
    std::function<void()> AlEscape;

    // Sets a cell as the program does, through its rule (ValidarTalla, ValidarNombreColor,
    // ValidarCodigoColor); a colour code search that finds no free code keeps the previous code
    // and tells the user.
    void FijarCelda(THintStringGrid *rejilla, int col, int row, const QString &texto);
    // "Insertar" and "Eliminar" of a group (grid given).
    void Insertar(THintStringGrid *rejilla);
    void Eliminar(THintStringGrid *rejilla);
    // Opens the colour picker on a row's code and sets the picked code.
    void ElegirColorFila(int row);
    // The check boxes' handlers.
    void CheckTallasClick();
    void CheckColoresClick();
    void CheckTrazabilidadClick();

    QCheckBox *CheckTallas; // "Usar &tallas"
    QGroupBox *GroupTallas;
    THintStringGrid *GridTallas; // "Talla"
    QPushButton *BtnInsTalla, *BtnSuprTalla;
    QCheckBox *CheckColores; // "Usar &colores"
    QGroupBox *GroupColores;
    THintStringGrid *GridColores; // code (as a swatch) and "Nombre"
    QPushButton *BtnInsColor, *BtnSuprColor;
    QCheckBox *CheckTrazabilidad; // "Habilitar tra&zabilidad"

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Habilitar(QCheckBox *check, QGroupBox *grupo, THintStringGrid *rejilla);
    void Defectos(THintStringGrid *rejilla, int row);
    bool TeclaRejilla(THintStringGrid *rejilla, QKeyEvent *tecla);
    QStringList Otros(THintStringGrid *rejilla, int col, int row) const;

    bool tallasAntes_ = false, coloresAntes_ = false, trazabilidadAntes_ = false;
    bool fijando_ = false;
};
