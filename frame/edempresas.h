// Unit EdEmpresas: TEdEmp, "Edición de Empresas", the record editor of the companies window.
//
// Inserts, modifies, views and deletes rows of EMPRESA.DBF in the data root. What is particular to
// it: the code is also the name of the company's folder, so it is five digits and nothing else
// (anything else typed or pasted is refused; "12" becomes "00012"); a code typed that belongs to
// another company turns the editor into that company's (after its password); a code whose folder
// exists as a stray is refused while changing a code and warned about while inserting; a changed
// code renames the folder, safely (below); a company just inserted is marked so that its first
// opening creates its tables without alerts.
//
// A code change renames the folder only when nobody has the company open: every table of the
// folder is held for exclusive use first (a table open in this or another process refuses with
// "in use", 10243, and the change stops with that reason, nothing stored), then the row is stored,
// then the folder renamed; a rename that fails is reported and the row gets its old code back.
// Everything runs on the GUI thread.
#pragma once

#include "frame/editor.h"

#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
namespace db {
class DataSource;
class DBCheckBox;
class DBEdit;
class Field;
} // namespace db

class TEdEmp : public TVEditor {
    Q_OBJECT
public:
    // Made once by the companies window (propietario), on EMPRESA.DBF by CODIGO in DirRed.
    explicit TEdEmp(QWidget *propietario);
    ~TEdEmp() override;

    // nuevo: the next free code ("00001" for an empty table) on a new record with RE and TIPORET
    // false; otherwise the browse's current record in edit mode. Then the editor is shown.
    bool Editar(bool nuevo, bool modal) override;
    // The companies window's checks before the base's operations: the record's password
    // (ComprobarClave); deleting the open company is refused with "No puede suprimirse la empresa
    // activa.".
    void Modificar(bool modal) override;
    void Borrar() override;

    // The code the record had when the edit began (or of the company the editor jumped to);
    // empty after a renumbering post.
    const QString &CodigoInicio() const { return codigoInicio_; }

    // The texts of the editor's boxes.
    static QString TextoDirectorioExiste(const QString &codigo);
    static QString TextoDirectorioUsado(const QString &codigo);
    static QString TextoCambioCodigo();
    static inline const QString TextoIBANyBIC =
        QStringLiteral("IBAN y BIC deben estar los dos rellenos o los dos en blanco.");
    static QString TextoEmpresaEnUso(const QString &codigo, const QString &motivo);
    static QString TextoRenombreFallido(const QString &anterior, const QString &nuevo);

    db::DataSource *Fuente;
    db::DBEdit *EditCODIGO;
    db::DBEdit *EditNOMBRE;
    db::DBEdit *EditDIRECCION;
    db::DBEdit *EditCIUDAD;
    db::DBEdit *EditCIF;
    db::DBEdit *EditACTIVIDAD1;
    db::DBEdit *EditACTIVIDAD2;
    db::DBEdit *EditACTIVIDAD3;
    db::DBCheckBox *EditRE;
    db::DBEdit *EditRETENCION;
    db::DBCheckBox *EditTIPORET;
    db::DBEdit *EditCCC;
    db::DBEdit *EditBIC;
    QLabel *LabelBanco;

protected:
    void BtnAceptarClick() override;
    void showEvent(QShowEvent *evento) override;

private:
    void TablaCODIGOChange(db::Field &campo);
    void TablaCODIGOSetText(db::Field &campo, const QString &texto);
    void TablaCIFSetText(db::Field &campo, const QString &texto);
    void TablaCCCSetText(db::Field &campo, const QString &texto);
    void TablaBICSetText(db::Field &campo, const QString &texto);
    void MostrarBanco();
    void CambiarCarpeta(const QString &anterior, const QString &nuevo);

    QString codigoInicio_;
    bool sinComprobar_ = false; // CODIGO written by the editor itself: no look-up
};

// The rename of a company folder (a failure gives false); tests replace it to make it fail. An
// empty function restores the real one; returns the previous replacement.
using TRenombrarCarpeta = std::function<bool(const QString &origen, const QString &destino)>;
TRenombrarCarpeta FijarRenombrarCarpeta(TRenombrarCarpeta renombrar);

// Holds every table (".dbf" in any letter case) of the company folder for exclusive use while it
// lives. Throws EQuantoria (code 10243, TEdEmp::TextoEmpresaEnUso) when one is open in this or
// another process, and what db::ExclusiveUse throws otherwise; nothing stays held then.
class TUsoExclusivoEmpresa {
public:
    TUsoExclusivoEmpresa(const QString &carpeta, const QString &codigo);
    ~TUsoExclusivoEmpresa();
    TUsoExclusivoEmpresa(const TUsoExclusivoEmpresa &) = delete;
    TUsoExclusivoEmpresa &operator=(const TUsoExclusivoEmpresa &) = delete;

private:
    struct Usos;
    Usos *usos_;
};
