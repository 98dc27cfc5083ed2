// An extra module for the tests, built in several variants (one definition each):
//   MODULO_OPCIONES    "Opciones de prueba", not resident, nine options: a report of the
//                      context, a submenu with a customer pick, a date and the tables' close and
//                      reopen, a help item, an option whose parent comes later, one that throws
//                      and one whose parent is no option at all
//   MODULO_EMPRESA     "Empresa", resident, needs a company, automatic option 0, a help item
//   MODULO_INACTIVO    says it is not active
//   MODULO_SINENTRADA  lacks EjecutarOpcionExtra
//   MODULO_FALLAINICIO throws while describing itself
// Each writes what it sees, one "key=value" per line, to the file of its library's path with
// ".txt" added, so the tests read it after the library is unloaded.
#include "frame/moduloextra.h"

#include <QLineEdit>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

std::string ruta; // of the library, from the description

std::string Leer(const uint8_t *c)
{
    return std::string(reinterpret_cast<const char *>(c + 1), c[0]);
}

void Escribir(uint8_t *campo, const char *texto)
{
    const size_t n = std::strlen(texto);
    campo[0] = uint8_t(n);
    std::memcpy(campo + 1, texto, n);
}

void Informar(const std::string &clave, const std::string &valor)
{
    if (FILE *f = std::fopen((ruta + ".txt").c_str(), "a")) {
        std::fprintf(f, "%s=%s\n", clave.c_str(), valor.c_str());
        std::fclose(f);
    }
}

std::string Numero(long long n) { return std::to_string(n); }

// The module's own exception: its type, its code and its text live in the library, so nothing of
// it may be touched once the library is unloaded (as with any module built apart).
class ErrorDelModulo : public std::exception {
public:
    explicit ErrorDelModulo(const char *texto) : texto_(texto) {}
    const char *what() const noexcept override { return texto_; }

private:
    const char *texto_;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) void InfoModuloExtra(void *principal,
                                                            RegistroDatosExtra **datos)
{
    RegistroDatosExtra *d = *datos;
    ruta = Leer(d->Ruta);
    Informar("preset", Numero(d->Residente) + " " + Numero(d->NumeroOpciones) + " " +
                           Numero(d->OpcionAutomatica) + " " + Numero(d->Cargada) + " " +
                           Numero(d->FalloCarga) + " " + (d->Tipo ? "tipo" : "sin-tipo") + " " +
                           (principal ? "principal" : "sin-principal"));
#if defined(MODULO_FALLAINICIO)
    Escribir(d->Nombre, "Roto");
    throw ErrorDelModulo("no puedo describirme");
#endif
#if defined(MODULO_OPCIONES)
    Escribir(d->Nombre, "Opciones de prueba");
    Escribir(d->Version, "1.2");
    d->Residente = 0;
    d->NecesitaEmpresa = 0;
    d->NumeroOpciones = 9;
    d->Activo = 1;
#elif defined(MODULO_EMPRESA)
    Escribir(d->Nombre, "Empresa");
    Escribir(d->Version, "2.0b");
    d->Residente = 1;
    d->NecesitaEmpresa = 1;
    d->NumeroOpciones = 2;
    d->Activo = 1;
    d->OpcionAutomatica = 0;
#elif defined(MODULO_INACTIVO)
    Escribir(d->Nombre, "Inactivo");
    d->NumeroOpciones = 1;
    d->Activo = 0;
#elif defined(MODULO_SINENTRADA)
    Escribir(d->Nombre, "Sin entrada");
    d->NumeroOpciones = 1;
    d->Activo = 1;
#endif
}

__attribute__((visibility("default"))) void InfoOpcionExtra(int32_t indice,
                                                            RegistroOpcionExtra **opcion)
{
    RegistroOpcionExtra *o = *opcion;
    Informar("opcion" + Numero(indice), Numero(o->Clase) + " " + Numero(o->Atajo) + " " +
                                            Numero(o->Padre) + " " + Numero(o->Indice));
#if defined(MODULO_OPCIONES)
    static const struct {
        const char *titulo;
        uint8_t clase;
        uint16_t atajo;
        int32_t padre;
    } opciones[] = {
        {"&Informe", 0, 0x4000 | 'I', -1},
        {"&Herramientas", 0, 0, -1},
        {"&Cliente", 0, 0, 1},
        {"&Fecha", 0, 0x4000 | 0x2000 | 'F', 1},
        {"&Tablas", 0, 0x71, 1},
        {"Ayuda", 1, 0, -1},
        {"Huérfana", 0, 0, 7},
        {"Falla", 0, 0, -1},
        {"Lejana", 0, 0, 99},
    };
    // Windows-1252 for the accented caption.
    if (indice == 6) {
        const char huerfana[] = "Hu\xe9rfana";
        o->Titulo[0] = uint8_t(std::strlen(huerfana));
        std::memcpy(o->Titulo + 1, huerfana, o->Titulo[0]);
    } else {
        Escribir(o->Titulo, opciones[indice].titulo);
    }
    o->Clase = opciones[indice].clase;
    o->Atajo = opciones[indice].atajo;
    o->Padre = opciones[indice].padre;
#elif defined(MODULO_EMPRESA)
    Escribir(o->Titulo, indice == 0 ? "Auto" : "Ayuda de empresa");
    o->Clase = indice == 0 ? 0 : 1;
#else
    Escribir(o->Titulo, "Nada");
#endif
}

#if !defined(MODULO_SINENTRADA)
__attribute__((visibility("default"))) void
EjecutarOpcionExtra(int32_t indice, RegistroContextoExtra *c, uint8_t *rutaModulo)
{
    (void)c;
    ruta = Leer(rutaModulo);
    Informar("ejecutada", Numero(indice));
#if defined(MODULO_OPCIONES)
    switch (indice) {
    case 0:
        Informar("VentanaPrincipal", c->VentanaPrincipal ? "si" : "no");
        Informar("DirLocal", Leer(c->DirLocal));
        Informar("DirRed", Leer(c->DirRed));
        Informar("DirDatos", Leer(c->DirDatos));
        Informar("FicheroIni", Leer(c->FicheroIni));
        Informar("EmpresaCodigo", Leer(c->EmpresaCodigo));
        Informar("EmpresaNombre", Leer(c->EmpresaNombre));
        Informar("ActividadActual", Numero(c->ActividadActual));
        Informar("Producto", Leer(c->Producto));
        Informar("Servidor", std::string(1, char(c->Servidor)));
        Informar("Servicios", std::string(c->ElegirDeFichero ? "1" : "0") +
                                  (c->ElegirFecha ? "1" : "0") + (c->CerrarTablas ? "1" : "0") +
                                  (c->ReabrirTablas ? "1" : "0"));
        Informar("Actividad", Leer(c->Actividad));
        Informar("VentanaActiva", c->VentanaActiva ? "si" : "no");
        break;
    case 2: {
        uint8_t clase[41], valor[7];
        Escribir(clase, "TVClientes");
        Escribir(valor, "000001");
        const uint8_t si = c->ElegirDeFichero(clase, 1, valor, 6);
        Informar("cliente", Numero(si) + " " + Leer(valor));
        Escribir(clase, "TVNoExiste");
        Escribir(valor, "x");
        Informar("otra", Numero(c->ElegirDeFichero(clase, 2, valor, 6)) + " " + Leer(valor));
        break;
    }
    case 3: {
        QLineEdit edit;
        edit.setText(QStringLiteral("3/4/25"));
        c->ElegirFecha(&edit);
        Informar("fecha", edit.text().toStdString());
        break;
    }
    case 4: {
        uint8_t nombres[2][256];
        Escribir(nombres[0], "CLIENTE.DBF");
        Escribir(nombres[1], "articulo");
        c->CerrarTablas(&nombres[0][0], 1);
        Informar("tablas", "cerradas");
        c->ReabrirTablas();
        break;
    }
    case 7:
        throw ErrorDelModulo("fallo de prueba");
    }
#endif
}
#endif
}
