// Unit comun: what the tax-form libraries share.
//
// Texts of the agency's files (upper case without accents, the character sets of names and
// company names, tax numbers), numbers typed into the forms, the agency's folder, the bank
// account of a form, the run of the agency's module and the check of the Java runtime and of a
// printer for its PDF. Money, dates and bank check digits are core's own routines
// (core/basico.h, core/fechas.h, core/bancos.h), so a figure is the same to the cent in the
// program and in the libraries.
//
// Each library holds its own copy of this unit and of core; InicializarComun runs at every
// request, the state lives for one request.
#pragma once

#include "core/basico.h"

#include <QString>
#include <QStringList>

class QWidget;

// State of one request of a form library.
struct TEstadoComun {
    QString DirAEAT; // the agency's folder of the quarterly modules, with a final "/"
    QString RutaJava; // the Java runtime's executable
    bool JavaValida = false;
    QString VersionJava;
    bool LectorPDFValido = false; // a printer queue is reachable for the module's PDF
    QString RutaLectorPDF; // unused on this platform (the PDF goes to the queue as a job)
    QString FicheroEmpresaIni;
    QString ModDelegacion, ModNombre, ModLocalidad, ModContacto, ModTelefono, ModLetras;
};
TEstadoComun &Comun();

inline constexpr QLatin1String NombresMes[12] = {
    QLatin1String("ENERO"),   QLatin1String("FEBRERO"),   QLatin1String("MARZO"),
    QLatin1String("ABRIL"),   QLatin1String("MAYO"),      QLatin1String("JUNIO"),
    QLatin1String("JULIO"),   QLatin1String("AGOSTO"),    QLatin1String("SEPTIEMBRE"),
    QLatin1String("OCTUBRE"), QLatin1String("NOVIEMBRE"), QLatin1String("DICIEMBRE")};

// The value of a typed or displayed number (core's reading: "1.234,50 Euros" gives 1234.5).
double TextoARealModelo(const QString &texto);
// Leading blanks removed, runs of blanks made one, upper case; every accented or dieresis vowel
// (either case, any accent) becomes its plain capital; Ñ and Ç stay.
QString MayusculasSinAcentos(const QString &texto);
// Names of natural persons and contacts: blank ' , - . A-Z Ç Ñ.
QString TextoNombre(const QString &texto);
// Company names: blank & ' , - . 0-9 : ; A-Z _ Ç Ñ.
QString TextoRazonSocial(const QString &texto);
extern const QString CaracteresNombre;
extern const QString CaracteresRazonSocial;
// Tax numbers: 0-9 and A-Z only.
QString LimpiarNIF(const QString &texto);
// The first two digits of a text that begins with a five-digit postal code of provinces 01-52;
// else "01".
QString ProvinciaDeCodigoPostal(const QString &texto);
// Both texts left-padded with "0" to five characters and compared as texts.
bool VersionMinima(const QString &version, const QString &minimo);
// The agency's folder of the quarterly forms: the registered folder of the agency's modules
// plus "trimestrales/"; empty when not registered.
QString CarpetaAEAT();
// A typed account of 20 digits checked and spaced "BBBB OOOO DD NNNNNNNNNN"; wrong length: a
// message and empty; wrong check digits: the question to correct them (No gives empty).
QString ValidarCCC(const QString &texto);
// A 29-character spaced IBAN as its 23-character account; 23 characters unchanged; else empty.
QString CCCDeIBANModelo(const QString &texto);
// The 20 digits of a spaced account (its blanks removed).
QString DigitosCuenta(const QString &cuenta);

// Runs a program with the arguments (no shell) and waits for it without a time limit, the
// window's input closed meanwhile; true when it started and ended with exit code 0. *codigo gets
// the exit code, or -1 when it did not start or crashed.
bool EjecutarYEsperar(const QString &programa, const QStringList &argumentos,
                      int *codigo = nullptr);

// The start of every request: the agency's folder, the Java runtime (registry store, else the
// PATH) and a reachable printer queue; with `avisar`, the message of the first one missing.
void InicializarComun(bool avisar = true);
// The download page offered when the Java runtime ("DescargaJava") or a printer
// ("DescargaImpresora") is missing: that value of the agency's registry key when it is a web
// address, else the built-in page.
QString DireccionDescarga(const QString &valor);
// The end of a request: the state cleared.
void LiberarComun();

// The Java runtime's version text of "java -version"'s output ("21" gives "21.0"); empty when
// none is found.
QString VersionDeSalidaJava(const QString &salida);
