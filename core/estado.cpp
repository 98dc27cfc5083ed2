#include "core/estado.h"

QString DirLocal;
QString DirRed;
QString DirDatos;
QString FicheroIni;

QString EmpresaCodigo;
QString EmpresaNombre;
int ActividadActual = 0;
QChar DigitoActividad = QLatin1Char('1');

QString NombreImpresora;
quint8 ImpresoraColor = 0;
quint8 ImpresoraCalidad = 0;
quint8 ImpresoraBandeja = 0;
bool SugerenciasLargo = true;
bool SugerenciasMoneda = true;
bool SugerenciasFichero = true;
bool PreguntarCancelar = false;
int PublicarOpcionPorOmision = 1;
bool EnviarAlSalir = false;
bool UsarPropio = false;
int MargenExtraInferior = 0;
int ColorDeFondo = clBtnFace;
QString ImagenDeFondo;
QString ProgramaNavegador;
QString FuenteInterfaz;
bool IniProgramaCargado = false;

TOpcionesDM OpcionesDM;

bool SinCabeceras = false;
bool ResumirArticulos = false;
bool DescuentoEnLineas = false;
bool AvisoExistencias = false;
bool FormatosPorActividad = false;
bool BorrarPlazos = false;
bool ModificarCompra = false;
bool AjustarTiques = false;
bool PermitirConcatenar = false;
QString SufijoRecibos;
QChar TIDRecibos;
QString TextoCopia;
QString TextoDuplicado;
bool ImpedirTiques3000 = false;
quint8 DiasAvisoAlbaranes = 0;
QString SerieRectificativa;
std::array<QString, 5> FormatosPlazos;
std::array<QString, 3> FormatosCabeceras;

QStringList ListaFamilias;
QStringList ListaFormasPago;
QStringList ListaRutas;
QStringList ListaConceptos;
QStringList ListaTallas;
QStringList ListaColores;
QStringList ListaEpigrafes;

bool UsarTallas = false;
bool UsarColores = false;
bool UsarTallasOColores = false;
bool UsarTrazabilidad = false;
bool EmpresaIniLeido = false;

bool LineasResaltadas = true;
int ColCantidad = 3;
int ColPrecio = 4;
int ColDescuento = 5;
int ColIVA = 6;
int ColTallaLote = -1;
int ColColorCaducidad = -1;
