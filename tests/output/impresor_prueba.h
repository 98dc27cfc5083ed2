// A company to print from: a data root with its company row, a customer and a supplier, the
// activity's document tables with a stored invoice, DM1 in place, the five document printers,
// and a pseudo-terminal as COM1 and LPT1. Page printing and the e-mail outbox are captured.
#pragma once

#include "aplicacion_widgets.h"
#include "pty_prueba.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/iniprograma.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "output/impresor.h"
#include "platform/db/catalog.h"
#include "tests/core/raiz_prueba.h"
#include "tests/documents/documentos_prueba.h"

#include <QTemporaryDir>

namespace impprueba {

inline const QString kIban = QStringLiteral("ES91 2100 0418 4502 0005 1332");
inline const QString kNumero = QStringLiteral("A  2600001");

struct Correo {
    QString destinatario, asunto, cuerpo;
    std::vector<report::Page> paginas;
};

class BandejaPrueba : public TBandejaCorreo {
public:
    explicit BandejaPrueba(QList<Correo> &correos) : correos_(correos) {}
    QByteArray InsertarDorizev(const QString &d, const QString &a, const QString &c) override
    {
        correos_.append({d, a, c, {}});
        return "12345678";
    }
    void InsertarMetafile(const QByteArray &, const QString &, const report::Page &p) override
    {
        correos_.last().paginas.push_back(p);
    }

private:
    QList<Correo> &correos_;
};

inline void Poner(db::Table &t, const QString &campo, const QVariant &valor)
{
    db::Field &f = t.fieldByName(campo);
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Int)
        f.setAsFloat(valor.toDouble());
    else if (valor.typeId() == QMetaType::Bool)
        f.setAsBoolean(valor.toBool());
    else if (valor.typeId() == QMetaType::QDate)
        f.setAsDate(valor.toDate());
    else
        f.setAsString(valor.toString());
}

inline void Anadir(const QString &carpeta, const QString &tabla,
                   const QList<std::pair<QString, QVariant>> &valores, const QString &indice = {})
{
    db::Table t;
    t.open(carpeta, tabla, indice);
    t.append();
    for (const auto &[campo, valor] : valores)
        Poner(t, campo, valor);
    t.post();
}

inline void Cambiar(const QString &tabla, const QString &numero,
                    const QList<std::pair<QString, QVariant>> &valores)
{
    db::Table t;
    t.open(DirDatos, tabla, QStringLiteral("NUMERO"));
    if (!t.findKey({numero}))
        throw std::runtime_error("no document");
    t.edit();
    for (const auto &[campo, valor] : valores)
        Poner(t, campo, valor);
    t.post();
}

class EmpresaImpresion {
public:
    EmpresaImpresion()
    {
        AplicacionDeWidgets();
        DirLocal = local_.path() + u'/';
        EmpresaCodigo = QStringLiteral("00001");
        EmpresaNombre = QStringLiteral("Comercial Pruebas S.L.");
        anteriorDM_ = DM1;
        DM1 = &dm_;
        docprueba::CrearTablas(docprueba::Ninguno);
        if (!QFile::exists(DirRed + QStringLiteral("EMPRESA.DBF")))
            db::createTable(DirRed, EstructuraEMPRESA());
        Anadir(DirRed, QStringLiteral("EMPRESA.DBF"),
               {{QStringLiteral("CODIGO"), EmpresaCodigo},
                {QStringLiteral("NOMBRE"), EmpresaNombre},
                {QStringLiteral("DIRECCION"), QStringLiteral("Calle Mayor, 1")},
                {QStringLiteral("CIUDAD"), QStringLiteral("28001 Madrid")},
                {QStringLiteral("CIF"), QStringLiteral("B12345678")},
                {QStringLiteral("CCC"), QStringLiteral("ES76 0049 0001 5025 1234 5678")},
                {QStringLiteral("BIC"), QStringLiteral("BSCHESMMXXX")},
                {QStringLiteral("CLAVE"), QStringLiteral("pbkdf2$abcdef0123456789")}});
        db::createTable(DirDatos, EstructuraCLIENTE());
        Anadir(DirDatos, QStringLiteral("CLIENTE.DBF"),
               {{QStringLiteral("CODIGO"), QStringLiteral("000001")},
                {QStringLiteral("NOMBREF"), QStringLiteral("Cliente Uno S.A.")},
                {QStringLiteral("TELEFONO"), QStringLiteral("912345678")}});
        db::createTable(DirDatos, EstructuraPROVEEDO());
        Anadir(DirDatos, QStringLiteral("PROVEEDO.DBF"),
               {{QStringLiteral("CODIGO"), QStringLiteral("000007")},
                {QStringLiteral("NOMBREF"), QStringLiteral("Proveedor Siete S.L.")},
                {QStringLiteral("TELEFONO"), QStringLiteral("934567890")}});
        // The invoice: stored as the editor does, then its header's totals.
        const QList<docprueba::Linea> lineas = {{QStringLiteral("ART1"),
                                                 QStringLiteral("Tornillo de acero"),
                                                 {},
                                                 {},
                                                 QStringLiteral("3"),
                                                 QStringLiteral("20"),
                                                 QStringLiteral("0"),
                                                 QStringLiteral("21")},
                                                {QStringLiteral("ART2"),
                                                 QStringLiteral("Tuerca ñ"),
                                                 {},
                                                 {},
                                                 QStringLiteral("2"),
                                                 QStringLiteral("25"),
                                                 QStringLiteral("0"),
                                                 QStringLiteral("4")}};
        docprueba::Guardar(tdIngresos, kNumero, QString(), docprueba::Filas(lineas), {});
        Cambiar(QStringLiteral("INGRESO1.DBF"), kNumero,
                {{QStringLiteral("NOMBREF"), QStringLiteral("Cliente Uno S.A.")},
                 {QStringLiteral("DIRECCIONF"), QStringLiteral("Avenida Sur, 9")},
                 {QStringLiteral("BASE1"), 100.0},
                 {QStringLiteral("IVA1"), 21.0},
                 {QStringLiteral("RE1"), 5.2},
                 {QStringLiteral("BASE3"), 50.0},
                 {QStringLiteral("IVA3"), 4.0},
                 {QStringLiteral("RE3"), 0.5},
                 {QStringLiteral("RETENIDO"), 15.0},
                 {QStringLiteral("CCC"), kIban}});
        const QString referencia = QStringLiteral("F") + kNumero;
        for (const auto &[tipo, fecha, concepto, importe] :
             {std::tuple{"1", QDate(2026, 3, 14), "Factura", -163.45},
              std::tuple{" ", QDate(2026, 4, 14), "Plazo 1", 100.0},
              std::tuple{" ", QDate(2026, 5, 14), "Plazo 2", 63.45}})
            Anadir(DirDatos, QStringLiteral("PLAZOS1.DBF"),
                   {{QStringLiteral("REFERENCIA"), referencia},
                    {QStringLiteral("TIPO"), QString::fromLatin1(tipo)},
                    {QStringLiteral("FECHA"), fecha},
                    {QStringLiteral("CONCEPTO"), QString::fromLatin1(concepto)},
                    {QStringLiteral("IMPORTE"), importe},
                    {QStringLiteral("EURO"), true}});

        tabla_.Asignar(QStringLiteral("COM1"), pty.ruta());
        tabla_.Asignar(QStringLiteral("LPT1"), pty.ruta());
        fuente_ = FijarFuenteImpresoras([] {
            return TImpresorasSistema{{QStringLiteral("Oficina")}, QStringLiteral("Oficina")};
        });
        salida_ = FijarSalidaImpresora(
            [this](const std::vector<report::Page> &p, const report::PrintSettings &, QString *) {
                trabajos.push_back(p);
                return int(trabajos.size());
            });
        bandeja_ = FijarBandejaCorreo([this] { return std::make_unique<BandejaPrueba>(correos); });
        CrearImpresores();
    }
    ~EmpresaImpresion()
    {
        LiberarImpresores();
        FijarImpresionTexto(nullptr);
        FijarServiciosImpresores({});
        FijarBandejaCorreo(bandeja_);
        FijarSalidaImpresora(salida_);
        FijarFuenteImpresoras(fuente_);
        ReiniciarRespuestaLote();
        DM1 = anteriorDM_;
    }
    EmpresaImpresion(const EmpresaImpresion &) = delete;
    EmpresaImpresion &operator=(const EmpresaImpresion &) = delete;

    // Writes a format into the company folder under the name.
    void Formato(const QString &nombre, const QString &texto) const
    {
        QFile f(DirDatos + nombre);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(texto.toUtf8());
    }

    pruebas::ParPty pty;
    std::vector<std::vector<report::Page>> trabajos;
    QList<Correo> correos;

private:
    RaizDePrueba raiz_;
    QTemporaryDir local_;
    TDM1 dm_;
    TDM1 *anteriorDM_ = nullptr;
    pruebas::TablaPuertosDePrueba tabla_;
    std::function<TImpresorasSistema()> fuente_;
    TSalidaImpresora salida_;
    TAbrirBandeja bandeja_;
};

// The texts a page holds, in order.
inline QStringList TextosPagina(const report::Page &p)
{
    QStringList t;
    for (const report::Item &i : p.items)
        if (const auto *texto = std::get_if<report::TextItem>(&i))
            t += texto->lines;
    return t;
}

} // namespace impprueba
