# The VAT register books computed apart from the program, on the tables as python3-dbfread reads
# them, with exact decimals rounded half away from zero. Arguments: folder, book (0 issued, 1
# tickets, 2 received), series (three characters), first and last date and carry-over start
# (yyyy-mm-dd or "-"), currency (E or P), heading (-1 all), company under surcharge (0/1).
# Prints JSON: the documents in the book's order (amounts in cents or pesetas) and the carry-over.
import sys, json, datetime, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, libro, serie = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def fecha(t):
    return None if t == '-' else datetime.date.fromisoformat(t)
desde, hasta, acumular = fecha(sys.argv[4]), fecha(sys.argv[5]), fecha(sys.argv[6])
euros = sys.argv[7] == 'E'
epigrafe = int(sys.argv[8])
empresa_re = sys.argv[9] == '1'
PESETAS = D('166.386')
UNIDAD = D('0.01') if euros else D('1')


def r(x):
    return x.quantize(UNIDAD, rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


def moneda(v, euro):
    if euro == euros:
        return r(v)
    return r(v / PESETAS) if euros else r(v * PESETAS)


def unidades(x):
    return int(x * 100) if euros else int(x)


nombre = ['INGRESO1.DBF', 'MOSTRAD1.DBF', 'GASTOS1.DBF'][libro]
filas = [f for f in dbfread.DBF(carpeta + '/' + nombre, encoding='cp1252')
         if f['FECHA'] is not None and (f['NUMERO'] or '').startswith(serie)
         and (epigrafe < 0 or libro != 2 or int(f['EPIGRAFE'] or 0) == epigrafe)]


def documento(f):
    euro = bool(f['EURO'])
    grupos = []
    for i in '123':
        base = moneda(dec(f['BASE' + i]), euro)
        iva = dec(f['IVA' + i])
        re = D(0) if libro == 1 else dec(f['RE' + i])
        cuota = r(iva * base / 100) + r(re * base / 100)
        grupos.append((base, iva + re, cuota))
    bases = sum(g[0] for g in grupos)
    total = bases + sum(g[2] for g in grupos)
    d = {'fecha': f['FECHA'].isoformat(), 'numero': f['NUMERO'],
         'facturado': bool(f.get('FACTURADO')),
         'grupos': [[unidades(g[0]), str(g[1].normalize()), unidades(g[2])] for g in grupos],
         'retenido': 0 if libro == 1 else unidades(moneda(dec(f['RETENIDO']), euro)),
         'bases': unidades(bases), 'impuestos': unidades(total - bases), 'total': unidades(total)}
    if libro == 2:
        d['epigrafe'] = int(f['EPIGRAFE'] or 0)
        d['deducible'] = int(f['DEDUCIBLE'] or 0)
        d['importe_epigrafe'] = unidades(total if empresa_re else bases)
    return d


libro_filas = [f for f in filas if (desde is None or f['FECHA'] >= desde)
               and (hasta is None or f['FECHA'] <= hasta)]
libro_filas.sort(key=lambda f: (f['FECHA'], f['NUMERO'].lower()))
previas = {'bases': 0, 'impuestos': 0, 'epigrafes': [0] * 10}
if desde is not None:
    for f in filas:
        if (acumular is None or f['FECHA'] >= acumular) and f['FECHA'] < desde:
            d = documento(f)
            previas['bases'] += d['bases']
            previas['impuestos'] += d['impuestos']
            if libro == 2 and 0 <= d['epigrafe'] < 10:
                previas['epigrafes'][d['epigrafe']] += d['importe_epigrafe']
print(json.dumps({'documentos': [documento(f) for f in libro_filas], 'previas': previas}))
