// Workstation options that the data module keeps in the program INI.
//
// Tax names and rates (the tax table of core/basico.h), which document kinds start paid, the
// point-of-sale devices (customer display, cash drawer), the bar-code reader's speed, a few notices
// and the VAT-included defaults. They are read once when the program INI is loaded and written back
// when it is saved (core/iniprograma.h); the options dialog changes them in between and then calls
// AplicarOpciones. The one process-wide instance is OpcionesDM (core/estado.h), which the data
// module serves to the rest of the program; reading and writing use no table.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

namespace text {
class IniFile;
}

// The customer pole display of counter sales.
struct TVisorCliente {
    bool Usar = false;
    QString Puerto; // "COM1".."COM4" or "LPT1".."LPT4", up to 4 characters
    QString Formato; // "2 x 20" or "2 x 40", up to 6 characters
};

// Document kinds that index the per-kind options, numbered as the document series are.
enum TTipoDocumentoDM {
    tdIngresos = 0,
    tdAlbaranes = 1,
    tdPresupuestos = 2,
    tdMostrador = 3,
    tdGastos = 4,
    tdPedidos = 5
};

struct TOpcionesDM {
    // True: new documents of the kind are created unpaid. Counter sales have no such option.
    std::array<bool, 6> PagoPendientePorOmision{false, false, true, false, false, false};
    bool ResaltarLineas = true;
    bool DetenerseEnCampoLibre = true;
    int VelocidadLector = 0; // -1 slow, 0 normal, 1 fast
    bool AvisarFormatos = true;
    bool AvisarConfiguracion = true;
    int IdiomaLetras = 0; // 0 Castellano, 1 Catalán, 2 Vasco, 3 Gallego
    bool TiquesSeguidos = true;
    QString UltimoVendedor;
    bool IvaIncluidoArticulos = false;
    bool IvaIncluidoFAP = false;
    bool IvaIncluidoMostrador = false;
    bool IvaIncluidoGD = false;
    bool AvisarTallasYColores = true;
    bool DesglosarTallas = true;
    bool DesglosarColores = true;
    TVisorCliente Visor;
    // Open the cash drawer after storing a document of the kind (invoices, delivery notes, quotes,
    // counter sales).
    std::array<bool, 6> UsarCajon{};
    QString PuertoCajon; // a port name or a printer name, up to 255 characters
    QByteArray ComandoCajon = QByteArray("\x1Bp\x00<\xF0", 5);
    // The command text as typed in the INI when it could not be read: written back unchanged so
    // that a typo is not lost. Whoever sets ComandoCajon clears it.
    QString ComandoCajonIlegible;
    // Time per character in days below which typed text counts as read by the bar-code reader;
    // set by AplicarOpciones.
    double TiempoPorCaracterLector = 1e-6;

    // Reads every key from the open program INI (missing keys give the defaults above); also
    // fills NombreIVA, NombreRE and TiposIVA. A malformed cash-drawer command shows the command
    // reader's message.
    void LeerOpciones(const text::IniFile &ini);
    // Writes every key into the program INI (the caller saves the file).
    void GuardarOpciones(text::IniFile &ini) const;
    // Applies the tax name to the settlement menu item and the reader speed to
    // TiempoPorCaracterLector.
    void AplicarOpciones();
};

// The caption of the main menu's VAT settlement item for the current tax name:
// "Liquidar &IVA (Mod. 303)...".
QString TituloLiquidarIVA();

// Set by the main window: receives the caption of its VAT settlement item when the options are
// applied.
extern std::function<void(const QString &titulo)> AlCambiarTituloLiquidarIVA;

// The value of "IVA y RE" for the current tax table, and the reading of such a value into it.
QString TextoIVAyRE();
void LeerIVAyRE(const QString &valor);
