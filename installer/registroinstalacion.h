// The record of an installation: every file, folder, launcher and registry key that the installer
// put on this computer, in the order it put them, so that the uninstaller removes those and
// nothing else.
//
// The record is a UTF-8 text file, one item a line: a letter, a tab and the item ("F" a file, "D"
// a folder the installer made, "L" a launcher, "K" a registry key as "ROOT\path", "V" a registry
// value as "ROOT\path" + tab + name). Each item is appended and flushed once it is in place, so a
// run that is cut short still lists what it left. A reinstallation appends to the same record;
// an item listed twice is one item.
#pragma once

#include <QList>
#include <QString>

struct TElementoInstalado {
    enum class Tipo { Fichero, Carpeta, Lanzador, Clave, Valor };
    Tipo tipo = Tipo::Fichero;
    QString ruta; // the path, or the key "ROOT\path"
    QString nombre; // Valor: the value's name
    bool operator==(const TElementoInstalado &) const = default;
};

class TRegistroInstalacion {
public:
    // A record kept in the file (created on the first item). An empty path keeps the record in
    // memory only.
    explicit TRegistroInstalacion(const QString &fichero = QString());

    const QString &Fichero() const { return fichero_; }

    // Appends the item (unless already listed) and flushes it to the file. Throws
    // ErrorInstalacion 3 with the record's name when the file cannot be written.
    void Anotar(TElementoInstalado::Tipo tipo, const QString &ruta, const QString &nombre = {});

    // Every item, in the order first recorded.
    const QList<TElementoInstalado> &Elementos() const { return elementos_; }

    // Replaces the record file with the items given (whole under a temporary name, then renamed),
    // or removes it when there are none. False when it cannot be written or removed.
    static bool Reescribir(const QString &fichero, const QList<TElementoInstalado> &elementos);

    // The items of a record file; nothing for a missing file. Lines not understood are skipped.
    static QList<TElementoInstalado> Leer(const QString &fichero);

private:
    QString fichero_;
    QList<TElementoInstalado> elementos_;
};
