// Amounts in words, as receipts print them ("Importe en letra"), in the four languages the
// workstation can choose: Castilian, Catalan, Basque and Galician.
//
// Castilian, Galician and Catalan write the whole part in the masculine with euros and in the
// feminine with pesetas or no currency; cents are always masculine. The first letter is a capital,
// runs of blanks are single. Amounts are read to the cent as RedondearImporte rounds them in
// euros, so the words say what the two-decimal figures show (2.385 reads as 2,39); the sign is
// ignored. An amount of exactly zero reads "Cero euros" and its equivalents.
#pragma once

#include "core/basico.h"

#include <QString>

// Languages of the "Idioma en letras" setting.
enum IdiomaLetras { LetrasCastellano = 0, LetrasCatalan = 1, LetrasEuskera = 2, LetrasGallego = 3 };

// Writes the absolute value of `importe` in words of `idioma` into `texto`. An unknown language
// leaves `texto` untouched. Amounts of 10^15 and more give an empty text.
void ImporteEnLetra(TMoneda moneda, QString &texto, double importe, int idioma);

// The amount in words in each language (the sign is ignored).
QString ImporteEnLetraCastellano(TMoneda moneda, double importe);
QString ImporteEnLetraCatalan(TMoneda moneda, double importe);
QString ImporteEnLetraEuskera(TMoneda moneda, double importe);
QString ImporteEnLetraGallego(TMoneda moneda, double importe);
