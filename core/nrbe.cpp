#include "core/nrbe.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// Outside any namespace, as Qt requires: registers the resource of this static library.
static void RegistrarRecursoNRBE() { Q_INIT_RESOURCE(nrbe); }

std::optional<QList<EntidadBancaria>> LeerDirectorioBancario(const QByteArray &texto,
                                                             QString *error)
{
    static const QRegularExpression codigo(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression bic(QStringLiteral("^[A-Z]{6}[A-Z0-9]{5}$"));
    QList<EntidadBancaria> entidades;
    QSet<QString> vistos;
    bool cabecera = true;
    int numero = 0;
    const auto fallo = [&](const QString &porque) {
        if (error)
            *error = QStringLiteral("línea %1: %2").arg(numero).arg(porque);
        return std::nullopt;
    };
    for (const QByteArray &bruta : texto.split('\n')) {
        ++numero;
        const QString linea = QString::fromUtf8(bruta).trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char('#')))
            continue;
        const QStringList campos = linea.split(QLatin1Char(';'));
        if (cabecera) {
            if (campos != QStringList{u"NRBE"_qs, u"BIC11"_qs, u"NOMBRE"_qs})
                return fallo(QStringLiteral("se esperaba la cabecera NRBE;BIC11;NOMBRE"));
            cabecera = false;
            continue;
        }
        if (campos.size() != 3)
            return fallo(QStringLiteral("se esperaban tres campos"));
        EntidadBancaria e{campos[0].trimmed(), campos[1].trimmed(), campos[2].trimmed()};
        if (!codigo.match(e.nrbe).hasMatch())
            return fallo(QStringLiteral("código de entidad no válido: '%1'").arg(e.nrbe));
        if (!bic.match(e.bic).hasMatch())
            return fallo(QStringLiteral("BIC no válido: '%1'").arg(e.bic));
        if (e.nombre.isEmpty())
            return fallo(QStringLiteral("falta el nombre"));
        if (vistos.contains(e.nrbe))
            return fallo(QStringLiteral("código repetido: %1").arg(e.nrbe));
        vistos.insert(e.nrbe);
        entidades.append(e);
    }
    if (cabecera)
        return fallo(QStringLiteral("falta la cabecera"));
    std::sort(entidades.begin(), entidades.end(),
              [](const EntidadBancaria &a, const EntidadBancaria &b) { return a.nrbe < b.nrbe; });
    return entidades;
}

const QList<EntidadBancaria> &DirectorioBancario()
{
    static const QList<EntidadBancaria> directorio = [] {
        RegistrarRecursoNRBE();
        QFile fichero(QStringLiteral(":/datos/nrbe.csv"));
        const bool abierto = fichero.open(QIODevice::ReadOnly);
        Q_ASSERT(abierto);
        QString error;
        const auto leido =
            LeerDirectorioBancario(abierto ? fichero.readAll() : QByteArray(), &error);
        Q_ASSERT_X(leido, "DirectorioBancario", qPrintable(error));
        return leido.value_or(QList<EntidadBancaria>());
    }();
    return directorio;
}
