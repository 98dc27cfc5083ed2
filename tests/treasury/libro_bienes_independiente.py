# The capital-goods book computed apart from the program, on BIENES1 as python3-dbfread reads it,
# with exact decimals rounded half away from zero and the schedule text LINEA parsed here in both
# forms. Arguments: folder, year, currency (E or P), only amortisations (0/1). Prints JSON: the
# lines in the book's order, a blank line between start years as null, amounts in cents or
# pesetas.
import sys, json, datetime, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, ano = sys.argv[1], int(sys.argv[2])
euros = sys.argv[3] == 'E'
solo = sys.argv[4] == '1'
PESETAS = D('166.386')


def r(x, en_euros):
    return x.quantize(D('0.01') if en_euros else D('1'), rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


def moneda(v, euro):
    if euro == euros:
        return v
    return r(v / PESETAS, True) if euros else r(v * PESETAS, False)


def unidades(x):
    return int(x * 100) if euros else int(x)


def numero(t):
    return D(t.replace(',', '.'))


def filas(linea):
    linea = (linea or '').strip()
    partes = linea.split('/')
    r_ = []
    try:
        if '#' in linea:
            primero, resto = linea.split('#', 1)
            a = int(primero)
            p = resto.split('/')
            for i in range(0, len(p) - 2, 3):
                for _ in range(int(p[i])):
                    r_.append((a, numero(p[i + 1]), numero(p[i + 2])))
                    a += 1
        else:
            for i in range(0, len(partes) - 2, 3):
                r_.append((int(partes[i]), numero(partes[i + 1]), numero(partes[i + 2])))
    except ValueError:
        pass
    return r_[:101]


def pct(x):
    s = format(x.normalize(), 'f')
    return s.replace('.', ',')


bienes = [b for b in dbfread.DBF(carpeta + '/BIENES1.DBF', encoding='cp1252')
          if b['FCOMIENZO'] is not None and b['FCOMIENZO'] <= datetime.date(ano, 12, 31)]
bienes.sort(key=lambda b: b['FCOMIENZO'])
lineas, grupo = [], None
for b in bienes:
    f = filas(b['LINEA'])
    if not f:
        continue
    anterior = sum((c for (a, _, c) in f if a < ano), D(0))
    siguientes = [(p, c) for (a, p, c) in f if a >= ano]
    if not siguientes and solo:
        continue
    porcentaje, cuota = siguientes[0] if siguientes else (D(0), D(0))
    euro = bool(b['EURO'])
    base, iva = dec(b['BASE']), dec(b['IVA'])
    cuota_iva = r(iva * base / 100, euro)
    if grupo is not None and b['FCOMIENZO'].year != grupo:
        lineas.append(None)
    grupo = b['FCOMIENZO'].year
    baja = b['FBAJA']
    dada = baja is not None and baja.year <= ano
    lineas.append({
        'descripcion': b['DESCRIPCIO'] or '',
        'base': unidades(moneda(base, euro)),
        'iva': unidades(moneda(cuota_iva, euro)),
        'comienzo': b['FCOMIENZO'].strftime('%d/%m/%Y'),
        'anterior': unidades(moneda(anterior, euro)),
        'pct': pct(porcentaje),
        'cuota': unidades(moneda(cuota, euro)),
        'baja': baja.strftime('%d/%m/%Y') if dada else '',
        'motivo': ('Venta del bien' if b['MOTIVO'] == 1 else (b['OTRO'] or '')) if dada else '',
    })
print(json.dumps({'lineas': lineas}))
