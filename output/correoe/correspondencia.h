// Unit Correspondencia: the company's table CORRESPO, which maps a printed format file to the
// format file used for the e-mailed copy of a document, and its windows: TVCorrespondencia
// ("Correspondencias entre formatos impresos y electrónicos", main menu "Correspondencia entre
// &formatos...") and its entry dialog TVCrpFich ("Selección de los formatos").
//
// Both names are file names alone, read under DirDatos in any letter case. The table is read and
// written only while held exclusively; "&Guardar" replaces its rows in one group of writes, after
// every named file was found, so a failure keeps the mappings it had. GUI thread only.
#pragma once

#include "core/dialogo1.h"

#include <QList>
#include <QPair>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableWidget;

// One mapping: the printed format, the e-mail format.
using TFilaCorrespo = QPair<QString, QString>;
using TFilasCorrespo = QList<TFilaCorrespo>;

// True for a file name that stays in its folder: not empty, no "/" or "\", not "." or "..".
bool NombreFormatoValido(const QString &nombre);

// The error of a CORRESPO that cannot be held exclusively: "El fichero \"<folder>/Correspo.dbf\"
// no puede ser abierto en exclusiva.\r\rO no existe u otra aplicación o usuario lo mantiene
// abierto."
QString TextoCorrespoExclusivo();

// The rows of CORRESPO in DirDatos, in record order, trimmed. Throws db::EngineError when the
// table cannot be opened exclusively or read.
TFilasCorrespo LeerCorrespondencia();

// Where GuardarCorrespondencia stopped: the row and column (0 printed, 1 e-mail) of the first name
// whose file is not in DirDatos; fila -1 when it stored the rows.
struct TFalloCorrespo {
    int fila = -1;
    int columna = 0;
    QString nombre;
};
// Stores the rows as the whole of CORRESPO: every file is looked for first (the first missing one
// is returned, and the table is not touched); then the records are rewritten, surplus ones deleted,
// all in one group of writes. Throws db::EngineError when the table cannot be held exclusively or
// written (a group that did not commit leaves the old rows).
TFalloCorrespo GuardarCorrespondencia(const TFilasCorrespo &filas);

class TVCrpFich : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVCrpFich(QWidget *parent = nullptr);
    // Edits one mapping; true on Aceptar with both names.
    bool Seleccionar(QString &impreso, QString &electronico);

    QLineEdit *Edit1, *Edit2;
    QPushButton *Examinar1, *Examinar2;

private:
    void Examinar(QLineEdit *edit);
    void Habilitar();
};

class TVCorrespondencia : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVCorrespondencia(QWidget *parent = nullptr);
    // Loads CORRESPO (a failure shows the exclusive-open message and returns false: the window
    // is not to be shown).
    bool Cargar();
    // Loads and shows the window modally (main menu).
    static void Mostrar(QWidget *parent = nullptr);

    QTableWidget *StringGrid1;
    QPushButton *BtnInsertar, *BtnModificar, *BtnSuprimir, *BtnGuardar;

    void Insertar();
    void Modificar();
    void Suprimir();
    // Stores the grid; true when stored (the window then closes).
    bool Guardar();
    TFilasCorrespo Filas() const;

    // The entry dialog's answer, replaceable by tests: edits the two names, true on Aceptar.
    std::function<bool(QString &impreso, QString &electronico)> PedirFormatos;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void PonerFilas(const TFilasCorrespo &filas);
    void HabilitarBotones();
    bool vacia_ = true;
};
