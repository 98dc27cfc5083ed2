// Units AbrirCta, Bancos and EdBancos: the windows of the company's bank accounts.
//
// TVAbrirCta ("Abrir una cuenta", main menu "&Abrir una cuenta...") lists the accounts of the
// company folder and creates, opens, renames and deletes them (the tables: treasury/cuentas.h).
// TVBancos is the browse window of one account, one window per account, captioned with its name;
// it registers itself as an account window (RegistrarVentanaCuenta), so opening another company,
// or deleting or renaming the account, closes it, and the main menu's "&Saldo..." and
// "&Extracto..." follow it while it is the active one. TEdBan enters one movement: date, concept
// from the company's list, signed amount; from 01/01/2002 only in euros.
#pragma once

#include "core/dialogo0.h"
#include "frame/tipofichero.h"

class QComboBox;
class QListWidget;
class QPushButton;
class TDBEditNum;
class TEdBan;
namespace db {
class DBEdit;
class DataSource;
} // namespace db

class TVAbrirCta : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVAbrirCta(QWidget *parent = nullptr);

    QLineEdit *EditNombre; // "Código o &nombre de la cuenta:"
    QListWidget *Disponibles; // "&Disponibles"
    QPushButton *BtnAbrir; // "&Abrir cuenta"
    QPushButton *BtnCrear; // "&Crear cuenta"
    QPushButton *BtnBorrar; // "&Borrar cuenta"
    QPushButton *BtnRenombrar; // "&Renombrar cuenta"

    // Fills the list from the company folder, empties and focuses the edit.
    void ListarCuentas();
    // Opens the account's window, or brings forward the one already open; returns it.
    static class TVBancos *AbrirCuenta(const QString &nombre);
    void Crear();
    void BorrarCuenta();
    void Renombrar();
    // The rename's answer (an input box unless replaced): false when cancelled.
    std::function<bool(QString &nombre)> PedirNombre;

protected:
    void AlMostrar() override;

private:
    void ActualizarBotones();
    QString Existente() const; // the listed account the edit names, in any letter case
};

class TVBancos : public TFicheros {
    Q_OBJECT
public:
    TVBancos(QWidget *propietario, const QString &nombre);
    ~TVBancos() override;

    // The statement dialog preset with the initial date (the main toolbar's button 0).
    void AbrirExtracto(const QString &fechaInicial);
    void BotonPrincipal(int indice) override;
    void SoltarEnBoton(const QMimeData *datos, int indice) override;
    void MenuPopup() override;

    TEdBan *EdBan;
    QAction *Saldo1, *Extracto1;

protected:
    void DefinirColumnas() override;
};

class TEdBan : public TVEditor {
    Q_OBJECT
public:
    TEdBan(QWidget *propietario, const QString &tabla);

    bool Editar(bool nuevo, bool modal) override;
    // The movement's date is on or after 01/01/2002 while the bar shows pesetas: the error, the
    // date focused, false.
    bool ComprobarEuro();

    db::DataSource *Fuente;
    db::DBEdit *EditFecha;
    QComboBox *ComboConcepto;
    TDBEditNum *EditImporte;

protected:
    void BtnAceptarClick() override;
    void AlMostrar() override;
};

// Registers "AbrirCta1", "Saldo1" and "Extracto1" with the main menu.
void RegistrarBancos();
