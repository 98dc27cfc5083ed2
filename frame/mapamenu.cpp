/*
 * Describes the main menu as data: for each row its name, title, shortcut, when it is enabled, how
 * it opens and whether it is recorded for repetition. Short helper functions, one for each way of
 * opening, fill the rows, and Construir arranges them into menus. MapaMenu builds that map once
 * and shares it, and OpcionMenu finds a row by name, submenus included. Two further lists group
 * some names of the map; they are written out by hand, so a renamed row must be changed there too.
 */
#include "frame/mapamenu.h"

#include "core/opcionesdm.h"

#include <QStringList>

namespace {

using H = THabilitacion;
using C = TComoAbre;

// A row with everything at its defaults. The empty name is what marks it, and Buscar relies on
// that to pass over it.
TOpcionMenu Separador() { return TOpcionMenu{}; }

// The helpers below all end here. Submenu, Visibilidad and PropietarioPrincipal are not
// parameters: they keep their defaults unless M, Visible or Construir sets them on the finished
// row.
TOpcionMenu Op(const char *nombre, const QString &titulo, H habilitacion, C como,
               bool registra = false, QKeySequence atajo = {})
{
    TOpcionMenu o;
    o.Nombre = QString::fromLatin1(nombre);
    o.Titulo = titulo;
    o.Habilitacion = habilitacion;
    o.Como = como;
    o.Registra = registra;
    o.Atajo = atajo;
    return o;
}

// A browse window (never recorded).
TOpcionMenu B(const char *nombre, const QString &titulo, H h = H::Empresa)
{
    return Op(nombre, titulo, h, C::Ventana);
}
// An option window kept until the end (recorded).
TOpcionMenu D(const char *nombre, const QString &titulo, H h = H::Empresa)
{
    return Op(nombre, titulo, h, C::Dialogo, true);
}
// A modal window made for each use, recorded after it closes.
TOpcionMenu M(const char *nombre, const QString &titulo, bool propietarioPrincipal,
              H h = H::Empresa)
{
    // propietarioPrincipal has no default value, so each modal row has to state it.
    TOpcionMenu o = Op(nombre, titulo, h, C::Modal, true);
    o.PropietarioPrincipal = propietarioPrincipal;
    return o;
}
// Enabling and recording have no defaults here, since plain actions differ in both; each row has
// to state them.
TOpcionMenu A(const char *nombre, const QString &titulo, H h, bool registra)
{
    return Op(nombre, titulo, h, C::Accion, registra);
}
// Rows of this kind are not recorded and are enabled at all times unless the row says otherwise.
// Only this helper passes a shortcut on to Op.
TOpcionMenu P(const char *nombre, const QString &titulo, H h = H::Siempre, QKeySequence atajo = {})
{
    return Op(nombre, titulo, h, C::Propia, false, atajo);
}
// Works on a copy and returns it, so it can be wrapped around any other helper within a list, as
// with CadLot1 below.
TOpcionMenu Visible(TOpcionMenu o, TVisibilidad v)
{
    o.Visibilidad = v;
    return o;
}

// Runs once, from MapaMenu. An ampersand in a title marks the letter used as the keyboard
// mnemonic, by Qt's convention, so letters should not clash within one menu.
QList<TMenuPrincipal> Construir()
{
    QList<TMenuPrincipal> menus;
    // Empresas1 is the one browse window enabled without a company, because a company is opened
    // from there. The browse rows of this menu are the names listed in OpcionesFicheros, in the
    // same order.
    menus.append(
        {QStringLiteral("Fichero1"),
         QStringLiteral("&Fichero"),
         {
             B("Empresas1", QStringLiteral("&Empresas"), H::Siempre),
             B("Articulos1", QStringLiteral("&Artículos")),
             B("Clientes1", QStringLiteral("&Clientes")),
             B("Proveedores1", QStringLiteral("&Proveedores")),
             B("Agentes1", QStringLiteral("Age&ntes y Vendedores")),
             Separador(),
             B("Ingresos1", QStringLiteral("Facturas de &ingresos")),
             B("Albaranes1", QStringLiteral("A&lbaranes")),
             B("Presupuestos1", QStringLiteral("P&resupuestos")),
             B("Mostrador1", QStringLiteral("&Ventas en mostrador")),
             B("Gastos1", QStringLiteral("&Gastos")),
             B("Pedidos1", QStringLiteral("Pe&didos a proveedores")),
             B("Bienes1", QStringLiteral("&Bienes de inversión")),
             Separador(),
             A("SeleccionarImpresora1", QStringLiteral("Seleccionar impresora..."), H::Impresora,
               false),
             M("Importar1", QStringLiteral("Importar datos..."), true),
             A("Optimizar1", QStringLiteral("&Optimizar"), H::Empresa, false),
             Separador(),
             P("Hacercopiadeseguridad1", QStringLiteral("&Hacer copia de seguridad...")),
             P("Restaurarcopiadeseguridad1", QStringLiteral("Res&taurar copia de seguridad...")),
             Separador(),
             P("Salir1", QStringLiteral("Salir"), H::Siempre, QKeySequence(Qt::ALT | Qt::Key_F4)),
         }});
    // F3 repeats the last recorded option, so the Registra mark on the rows of this map decides
    // what it can repeat. The clipboard rows take Qt's standard keys, which follow the platform,
    // instead of fixed combinations. StockACero1 is modal, unlike the option windows around it.
    menus.append({QStringLiteral("Editar1"),
                  QStringLiteral("&Editar"),
                  {
                      P("Repetirlaltimaopcin1", QStringLiteral("&Repetir la última opción"),
                        H::Repeticion, QKeySequence(Qt::Key_F3)),
                      Separador(),
                      P("Cortar1", QStringLiteral("&Cortar"), H::Portapapeles,
                        QKeySequence(QKeySequence::Cut)),
                      P("Copiar1", QStringLiteral("C&opiar"), H::Portapapeles,
                        QKeySequence(QKeySequence::Copy)),
                      P("Pegar1", QStringLiteral("&Pegar"), H::Portapapeles,
                        QKeySequence(QKeySequence::Paste)),
                      Separador(),
                      D("ModPre1", QStringLiteral("&Modificación automática de precios...")),
                      D("AsgCom1", QStringLiteral("&Asignar comisiones a artículos...")),
                      D("AgeRut1", QStringLiteral("A&signar agentes a clientes por rutas...")),
                      M("StockACero1", QStringLiteral("Po&ner las existencias a cero..."), false),
                      D("BorBlo1", QStringLiteral("&Borrar un rango de documentos...")),
                      Separador(),
                      P("MenuEmergente", QStringLiteral("&Menú emergente"), H::VentanaActiva),
                  }});
    // Built apart because Op cannot take a submenu. The row itself is not recorded; the rows
    // inside it are.
    TOpcionMenu resumenes =
        Op("ResumenesAnuales1", QStringLiteral("Resúmenes anuales de &Hacienda"), H::Empresa,
           C::Accion);
    // Must be filled before the menu below is built: the list takes a copy of resumenes, and later
    // changes would not reach it.
    resumenes.Submenu = {
        A("Mod180", QStringLiteral("Modelo 1&80..."), H::Empresa, true),
        A("Mod190", QStringLiteral("Modelo 1&90..."), H::Empresa, true),
        A("Mod347", QStringLiteral("Modelo 3&47..."), H::Empresa, true),
        A("Mod390", QStringLiteral("Modelo &390..."), H::Empresa, true),
    };
    // The title of LiquidarIVA1 comes from a function that is asked only while the map is built,
    // so it stays the same until the program ends. That row and Mod340 use EmpresaSinRE, a
    // different condition from the rest of the menu.
    menus.append(
        {QStringLiteral("Contabilidad1"),
         QStringLiteral("&Contabilidad"),
         {
             D("LiquidarIVA1", TituloLiquidarIVA(), H::EmpresaSinRE),
             A("Mod340", QStringLiteral("Informativa de libros registro (Mod. 340)..."),
               H::EmpresaSinRE, true),
             D("LiqIRPF1", QStringLiteral("&Pago fraccionado IRPF (Mod. 130)...")),
             D("Liq1101", QStringLiteral("&Retenciones a cuenta (Mod. 111)...")),
             D("Liq1151", QStringLiteral("Retenciones por &arrendamientos (Mod. 115)...")),
             Separador(),
             D("Libros1", QStringLiteral("&Libros de facturas...")),
             D("LibroBienes1", QStringLiteral("Libro de &bienes de inversión...")),
             D("LibCont1", QStringLiteral("Libros para el co&ntable...")),
             Separador(),
             D("OrdGas1", QStringLiteral("Re&ordenar gastos...")),
             D("Mayores1", QStringLiteral("&Clientes/proveedores que superan cantidad...")),
             resumenes,
         }});
    // All option windows with the defaults of D: they need an open company and are recorded.
    menus.append({QStringLiteral("Operaciones1"),
                  QStringLiteral("&Operaciones"),
                  {
                      D("ConAlb1", QStringLiteral("&Facturar albaranes...")),
                      D("ConPre1", QStringLiteral("Facturar &presupuestos...")),
                      D("ConVen1", QStringLiteral("Facturar &ventas en mostrador...")),
                      D("ConPed1", QStringLiteral("Facturar p&edidos...")),
                      Separador(),
                      D("Abono1", QStringLiteral("&Abonos de facturas de ingresos...")),
                      D("Reimprimir1", QStringLiteral("&Reimprimir documentos...")),
                  }});
    // The article listings record themselves through TVQN::RepetirEnArticulos.
    menus.append(
        {QStringLiteral("Listados1"),
         QStringLiteral("&Listados"),
         {
             A("Tarifas1", QStringLiteral("&Tarifas de precios..."), H::Empresa, false),
             A("Existencias1", QStringLiteral("Listado de exi&stencias..."), H::Empresa, false),
             A("Inventario1", QStringLiteral("&Inventario..."), H::Empresa, false),
             Visible(D("CadLot1", QStringLiteral("Caducidad de lotes...")), TVisibilidad::Lotes),
             Separador(),
             D("ListDoc1", QStringLiteral("Listado de &documentos...")),
             D("ListFPago1", QStringLiteral("Ventas por &forma de pago...")),
             D("CliPro1", QStringLiteral("Listado de &clientes y proveedores...")),
             Separador(),
             D("LiqAge1", QStringLiteral("Liquidación de &agentes...")),
             D("LiqVen1", QStringLiteral("Liquidación de &vendedores...")),
             Separador(),
             D("ListRec1", QStringLiteral("Impresión de &recibos...")),
             D("ListPla1", QStringLiteral("&Plazos pagados o pendientes...")),
         }});
    // TrzLot1 has the same visibility condition as CadLot1 in the listings menu, so both rows
    // about lots appear or disappear together.
    menus.append(
        {QStringLiteral("Estadistica1"),
         QStringLiteral("Esta&dística"),
         {
             D("EstArt1", QStringLiteral("Consumo de &artículos...")),
             Visible(D("TrzLot1", QStringLiteral("Trazar un lote...")), TVisibilidad::Lotes),
             D("EstCli1", QStringLiteral("Consumo de &clientes...")),
             D("EstCon1", QStringLiteral("Consumidores de un a&rtículo...")),
             D("Beneficio1", QStringLiteral("Cálculo del &beneficio...")),
         }});
    // Saldo1 and Extracto1 depend on CuentaActiva rather than on the company alone, while
    // AbrirCta1, which opens an account, needs just the company.
    menus.append({QStringLiteral("Bancos1"),
                  QStringLiteral("B&ancos"),
                  {
                      D("AbrirCta1", QStringLiteral("&Abrir una cuenta...")),
                      Separador(),
                      A("Saldo1", QStringLiteral("&Saldo..."), H::CuentaActiva, true),
                      A("Extracto1", QStringLiteral("&Extracto..."), H::CuentaActiva, true),
                  }});
    // The helper A takes no shortcut, so this row and the next are made as variables and get
    // theirs afterwards, before the list copies them.
    TOpcionMenu administrador =
        A("Administrador1", QStringLiteral("&Admimistrador de correo-e..."), H::Siempre, false);
    administrador.Atajo = QKeySequence(Qt::Key_F11);
    TOpcionMenu pendientes = A(
        "EnviarPendientes1", QStringLiteral("&Enviar los mensajes pendientes"), H::Siempre, false);
    pendientes.Atajo = QKeySequence(Qt::Key_F12);
    // The first two rows work without a company and are not recorded; NuevoCorreo1 and
    // Correspondencia1 need one and are.
    menus.append({QStringLiteral("Correo1"),
                  QStringLiteral("Co&rreo-e"),
                  {
                      administrador,
                      pendientes,
                      Separador(),
                      A("NuevoCorreo1", QStringLiteral("&Nuevo correo-e..."), H::Empresa, true),
                      Separador(),
                      M("ConCE1", QStringLiteral("&Configurar envío de documentos..."), false),
                      A("Correspondencia1", QStringLiteral("Correspondencia entre &formatos..."),
                        H::Empresa, true),
                  }});
    // Opciones1 and Calculadora1 override the usual condition and are enabled with no company
    // open. CrpTYC1 has two separate conditions: TallasOColores decides whether it is seen, and an
    // open company whether it is enabled.
    menus.append(
        {QStringLiteral("Otros1"),
         QStringLiteral("O&tros"),
         {
             D("EtiCorN1", QStringLiteral("&Etiquetas de correspondencia...")),
             D("EtiArt1", QStringLiteral("Etiquetas de &artículos...")),
             Separador(),
             D("Suprimir1", QStringLiteral("&Suprimir un ejercicio...")),
             Separador(),
             M("Opciones1", QStringLiteral("C&onfigurar Quantoria..."), true, H::Siempre),
             Visible(M("CrpTYC1",
                       QStringLiteral("Personalizar códigos de barras con tallas o colores..."),
                       true),
                     TVisibilidad::TallasOColores),
             Separador(),
             A("Calculadora1", QStringLiteral("&Calculadora..."), H::Siempre, true),
         }});
    // Empty here because its items are known only at run time: TExtras adds them from the modules
    // it finds. OpcionMenu therefore finds no row for them.
    menus.append({QStringLiteral("Extras1"), QStringLiteral("Extras"), {}});
    menus.append({QStringLiteral("Ventana1"),
                  QStringLiteral("&Ventana"),
                  {
                      P("Cascada1", QStringLiteral("&Cascada")),
                      P("Organizariconos1", QStringLiteral("&Organizar iconos")),
                      Separador(),
                  }});
    // No help content exists: the help item stays visible and disabled.
    menus.append({QStringLiteral("Ayuda1"),
                  QStringLiteral("A&yuda"),
                  {
                      P("Contenido1", QStringLiteral("A&yuda"), H::Nunca),
                      P("Asistenciaremota1", QStringLiteral("Asistencia &remota...")),
                      Separador(),
                      P("Acercade1", QStringLiteral("&Acerca de...")),
                  }});
    return menus;
}

// Searches depth first and returns a pointer into the list it was given, so the list must outlive
// the result and stay unchanged. For "Mod347" the row ResumenesAnuales1 does not match, and the
// call on its submenu returns the third row there.
const TOpcionMenu *Buscar(const QList<TOpcionMenu> &opciones, const QString &nombre)
{
    for (const TOpcionMenu &o : opciones) {
        // Without the test for an empty name, searching for an empty text would return the first
        // separator instead of null.
        if (!o.Nombre.isEmpty() && o.Nombre == nombre)
            return &o;
        if (const TOpcionMenu *hallada = Buscar(o.Submenu, nombre))
            return hallada;
    }
    return nullptr;
}

} // namespace

const QList<TMenuPrincipal> &MapaMenu()
{
    // Built at the first call and constant from then on, so the pointers that OpcionMenu returns
    // stay valid while the program runs.
    static const QList<TMenuPrincipal> mapa = Construir();
    return mapa;
}

const TOpcionMenu *OpcionMenu(const QString &nombre)
{
    // Only rows are searched, not the menus themselves: "Mod347" is found, while "Fichero1" gives
    // null like any unknown name. Callers must check for null.
    for (const TMenuPrincipal &m : MapaMenu())
        if (const TOpcionMenu *o = Buscar(m.Opciones, nombre))
            return o;
    return nullptr;
}

const QStringList &OpcionesFicheros()
{
    // Must match the browse rows of the menu Fichero1 letter for letter, as nothing checks the two
    // against each other. Adding a browse window there means adding its name here.
    static const QStringList nombres = {
        QStringLiteral("Empresas1"),  QStringLiteral("Articulos1"),
        QStringLiteral("Clientes1"),  QStringLiteral("Proveedores1"),
        QStringLiteral("Agentes1"),   QStringLiteral("Ingresos1"),
        QStringLiteral("Albaranes1"), QStringLiteral("Presupuestos1"),
        QStringLiteral("Mostrador1"), QStringLiteral("Gastos1"),
        QStringLiteral("Pedidos1"),   QStringLiteral("Bienes1")};
    return nombres;
}

const QStringList &OpcionesListadosArticulos()
{
    // These are the rows of the menu Listados1 marked as not recorded in the map, because they
    // record themselves by another path. Marking one as recorded there, or adding another such
    // listing, calls for a look at this list.
    static const QStringList nombres = {QStringLiteral("Tarifas1"), QStringLiteral("Existencias1"),
                                        QStringLiteral("Inventario1")};
    return nombres;
}
