// Unit CliPro: "Listado de clientes y proveedores", a card per customer or supplier in name order.
//
// TLCliPro walks CLIENTE.DBF or PROVEEDO.DBF through its NOMBRE tag over the name range (the
// engine's key range, both ends included) and prints each party as a card: code, name, address,
// city, tax number and telephone on the left, and on the right up to six chosen details (fax,
// mobile, e-mail, contact, route, agent) packed from the top slot down, the unused slots empty.
// Customers may be limited to one route (compared without regard to case and to the accents of
// á é í ó ú ü) or to one agent (the code zero-padded to three digits, compared exactly); the
// agent detail shows the agent's name from AGENTE.DBF, empty when the code is not on file. The
// listing shows no amounts, no activity and no totals. TVCliPro is its dialog, from the main
// menu's "Listado de &clientes y proveedores..." and from the customers and suppliers browses,
// which preset the kind and the current party's name (Preparar). GUI thread only for the dialog.
#pragma once

#include "listings/dialogolistado.h"
#include "listings/listadofilas.h"

#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;
class TEditBase;
class TRBase;

class TLCliPro : public TListadoFilas {
public:
    TLCliPro();

    bool EsCliente = true;
    QString Desde, Hasta; // the NOMBRE range
    QString Ruta;
    QString Agente; // zero-padded to three digits, or empty
    QString NombreAgente; // as the dialog shows it
    bool VerFax = true, VerMovil = true, VerDorizev = true, VerContacto = true, VerRuta = true,
         VerAgente = true;
    bool FiltrarRuta = false, FiltrarAgente = false;

    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;

    TQRLabel *Codigo, *Nombre, *Direccion, *Ciudad, *QRLabel5, *CIF, *QRLabel7, *Telefono;
    std::array<TQRLabel *, 6> L{}, C{}; // the right-hand slots: caption and value

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;

private:
    void SiguienteValido();
    // Places detail `detalle` (0 fax .. 5 agent) in the next free slot from the top, or, not
    // chosen, empties the next slot from the bottom.
    void ColocarDetalle(int detalle, bool ver, const QString &titulo);
    QString NombreDeAgente() const;

    QString FormatoFilaHTML;
    QString RutaBuscada;
    std::array<TQRLabel *, 6> valores_{}; // per detail, the value label it fills (or none)
    int arriba_ = 0, abajo_ = 0; // slots taken from the top and emptied from the bottom
    db::Table *tabla_ = nullptr, *agentes_ = nullptr;
    std::array<const db::Field *, 6> campos_{}; // CODIGO, NOMBRE, DIRECCION, CIUDAD, CIF, TELEFONO
    std::array<const db::Field *, 6> detalles_{}; // FAX, MOVIL, DORIZEV, CONTACTO, RUTA, AGENTE
};

class TVCliPro : public TVDialogoListado {
    Q_OBJECT
public:
    explicit TVCliPro(QWidget *parent = nullptr);
    std::unique_ptr<TListado> CrearListado() override;

    // What the browses do: the kind (0 customers, 1 suppliers) and, when not empty, "&Desde"
    // := the party's name.
    Q_INVOKABLE void Preparar(int tipo, const QString &nombre);

    QButtonGroup *RadioGroup1; // "Listar": 0 "&Clientes", 1 "P&roveedores"
    std::array<QCheckBox *, 6> CheckBox{}; // "&Fax", "&Móvil", "Corr&eo-e", "C&ontacto", ...
    TEditBase *Edit1, *Edit2; // "&Desde", "&Hasta"
    TRBase *RBase1, *RBase2, *RBase3;
    QComboBox *Edit3; // "Ru&ta"
    QLineEdit *Edit4; // "&Agente"
    QLabel *LabelAgente;

protected:
    bool Completo() const override;
    void AlMostrar() override;

private:
    void RadioGroup1Click();
    void Edit3Change();
    void Edit4Change(bool buscar);
    bool EsCliente() const;
};

// Registers "CliPro1" with the main menu.
void RegistrarListadoClientesProveedores();
