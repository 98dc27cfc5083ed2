/*
 * Supplies the fixed lists behind the combo boxes of form 347 and the codes that its file is
 * written from. Provinces and their codes are forwarded to helpers shared by the yearly forms,
 * while the street types and the property situations are built here. A party stores its street
 * type and situation as a position in these lists, not as text, so the order of the entries is
 * part of the data.
 */
#include "taxforms/vorm347/cifras347.h"

#include "taxforms/common/asistenteanual.h"

namespace {

// The agency's street types in the order of the list; duplicates are entries of their own.
const char *const TiposVia =
    "ACERA ARB ZUHAI ACCE ACCES SARBI ALDEA ACEQ ANGTA AUTOV ATAJO ATAL ATALL LASTE ALAM ZUMAR "
    "ANDAD APDRO APDRO APTOS APTES ALQUE ARRAL ERREB RABAL RAVAL ALTO GAIN AUTO AVDA AVGDA ETDEA "
    "HIRIB ARRY ARREK RIERA ATZUC AUZOT BARDA BELNA BDA BJADA BLOC BLQUE BALNR AUZO AUZUN BARRI "
    "BARRO BQLLO BRANC BSRIA BULEV BRZAL CANAL CBTIZ CRCRO CUADR CERRO CAMPG CHLET CINT CINT CINY "
    "CLLJA KARIK CLLON ETXAR CALLE CARRE KALE KARRI RUA CMNET CAMI CAMIN CMNO CMÑO SVTIA CJTO "
    "CÑADA COL CAMPO CAMPA CANTO CANT CTRA ERREP CASA CSRIO ALDAP CUSTA CJLA RUELA CCVCN CNVT "
    "CNVTO CXON CLEYA CZADA DHSA DEMAR DEMAR DRERA DISEM DISSE ESC ESCA EDIFC ESPIG EIRAD EXTRM "
    "ESTAC ESTCN ENTD EMPR ESLDA EXTRR ESCAL ESTDA EXPLA FBRCA FALDA FINCA GALE GRANJ BIDEB GTA "
    "GRUP ETXAD GRUPO TALDE G.V. GLLZO HEGI HIPOD HOYA ILLA INDA JARD JDIN JDIN JDIN LORAT LORAK "
    "XDIN CRA KARRE CRRDE CRRDA CRRDO CRRCI C.H. CRRIL KRRIL C.N. COSTA KOSTA COOP COSTE CSTAN "
    "CRTJO C.V. CLLZO LAGO LDERA LEKU LLOC LUGAR LLNRA LOMA LOMO MALEC MERC MERCT MRDOR KAI MOLL "
    "MUELL MTRIO MASIA MENDI MONTE NUDO NAVE PANT PAS PBLO PBDO PALAC PZO PDIS PTDA PRAJE PRAGE "
    "PRAXE TOKI PARTI POLIG PGIND PRTAL PRTCO PISTA PASAI PSAJE PSAXE PTGE PATIO PLCET PZTA PLZLA "
    "PRZLA PSMAR PINAR PRAÑA PORT PTILO PTLLO PTO PAGO PARC PARKE PQUE PROL PROL PASEO PASEA "
    "PASEA PASEO PG PONT PONTE PNTE ZUBI PTA PDA PLA PSLLO HONDA ONDA PLAYA PRAIA PRAZA EPTZA "
    "PLAÇA PLAZA CANTR CARRA CTRIN CRTIL COMPJ CRRAL CRRAL CNLLA CRRLO CRO CANTI CUEVA RACDA RBLA "
    "RACO RCON RONDA RUERO RBRA RAMAL RCDA RTDA RAMPA RAMPA RESID SANAT GORAB SBIDA SECT SEKT "
    "CRROL SENDA SEDER SEND VIANY SEDRA SANTU TRAS TRAS TRRNT TRVA TRAV TRSSI TRANS TRVAL NCLEO "
    "URBAT URB URBAZ VILLA VALLE VECIN VCTE VCTO VENAT ERRIB VEGA BIDE VIA VIAL VENLA CARRY VREDA "
    "VVDAS ZEHAR ZONA";

} // namespace

const QStringList &ListaProvincias347() { return ListaProvinciasAnual(); }

// A party stores the province code, not the list position; this function and the next convert
// between the combo's index and that code.
QString CodigoDeProvincia347(int indice) { return CodigoDeProvinciaAnual(indice); }

int IndiceDeProvincia347(const QString &codigo) { return IndiceDeProvinciaAnual(codigo); }

const QStringList &ListaTiposVia347()
{
    // Built on the first call and returned by reference from then on. Repeated entries must stay,
    // because TipoViaCalle counts them: CALLE is at position 68 with two APDRO and two CINT before
    // it, and would move to 66 without the repeats.
    static const QStringList lista = [] {
        QStringList l;
        // Entries such as CMÑO or PLAÇA need decoding from UTF-8 before the padding; counted in
        // bytes they would come out one character short.
        for (const QString &t : QString::fromUtf8(TiposVia).split(QLatin1Char(' ')))
            l << (t == QLatin1String("CALLE") || t == QLatin1String("ZEHAR") ||
                          t == QLatin1String("ZONA")
                      ? t
                      : t.leftJustified(6, QLatin1Char(' ')));
        return l;
    }();
    return lista;
}

const QStringList &ListaSituaciones347()
{
    // The position is the digit written in the property record: 3, for example, is the property
    // without cadastral reference. Reordering the entries would change the meaning of the file.
    static const QStringList lista = {
        QStringLiteral("(especifique una situación)"),
        QStringLiteral("Inmueble con referencia catastral en el territorio español (excepto País "
                       "Vasco y Navarra)"),
        QStringLiteral("Inmueble con referencia catastral en País Vasco o Navarra"),
        QStringLiteral("Inmueble sin referencia catastral"),
        QStringLiteral("Inmueble en el extranjero"),
    };
    return lista;
}
