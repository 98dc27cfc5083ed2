# The records of form 340 of a period computed apart from the program, on the tables as
# python3-dbfread reads them, with exact decimals rounded half away from zero.
# Arguments: company folder, year, period item (0-3 quarters, 4-15 months), tickets (0/1),
# ticked headings ("4,7"), capital goods (0/1). Prints JSON: one text per record, its fields
# joined by "|", amounts in cents.
import sys, json, datetime, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, ano, periodo, con_tiques = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == '1'
epigrafes = {int(x) for x in sys.argv[5].split(',') if x} if len(sys.argv) > 5 else set()
con_bienes = len(sys.argv) > 6 and sys.argv[6] == '1'
PESETAS = D('166.386')


def r2(x):
    return x.quantize(D('0.01'), rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


def euros(v, euro):
    return r2(v) if euro else r2(v / PESETAS)


def tabla(nombre):
    return list(dbfread.DBF(carpeta + '/' + nombre, encoding='cp1252'))


if periodo <= 3:
    inicio = datetime.date(ano, 3 * periodo + 1, 1)
    meses = 3
else:
    inicio = datetime.date(ano, periodo - 3, 1)
    meses = 1
m = inicio.month - 1 + meses
fin = datetime.date(ano + m // 12, m % 12 + 1, 1)


def nif_limpio(t):
    return ''.join(c for c in (t or '') if c in '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ')


def numero(t):
    t = (t or '').ljust(10)
    serie = t[:3].strip()
    return (serie + '/' + t[3:].rstrip()) if serie else t[3:].rstrip()


def c(x):
    return int(x * 100)


registros = []
for libro, nombre in ((1, 'INGRESO1.DBF'), (2, 'GASTOS1.DBF'), (3, 'MOSTRAD1.DBF')):
    if libro == 3 and not con_tiques:
        continue
    for f in tabla(nombre):
        fecha = f['FECHA']
        if fecha is None or fecha < inicio or fecha >= fin:
            continue
        euro = bool(f['EURO'])
        bases = [euros(dec(f['BASE%d' % i]), euro) for i in (1, 2, 3)]
        tipos = [dec(f['IVA%d' % i]) for i in (1, 2, 3)]
        res = [dec(f['RE%d' % i]) if libro != 3 else D(0) for i in (1, 2, 3)]
        if libro == 2:
            if int(f['DEDUCIBLE'] or 0) == 1:
                continue
            if all(t == 0 for t in tipos + res) and int(f['EPIGRAFE'] or 0) not in epigrafes:
                continue
        if libro == 3 and f['FACTURADO']:
            continue
        nif = '' if libro == 3 else nif_limpio(f['CIF'])
        fuera = len(nif) >= 2 and nif[0].isalpha() and nif[1].isalpha() and nif[:2].isascii()
        cuotas = [r2(b * t / 100) for b, t in zip(bases, tipos)]
        cuotas_re = [r2(b * r / 100) for b, r in zip(bases, res)]
        total = sum(b + q + qr for b, q, qr in zip(bases, cuotas, cuotas_re) if b != 0)
        opera = fecha if libro == 3 or not f.get('FECHAOPERA') else f['FECHAOPERA']
        letra = 'E' if libro != 2 else 'R'
        clave = 'J' if libro == 3 else ('D' if total < 0 else '')
        for b, t, q, r, qr in zip(bases, tipos, cuotas, res, cuotas_re):
            if b == 0:
                continue
            campos = [letra, clave, fecha.strftime('%Y%m%d'), opera.strftime('%Y%m%d'),
                      str(int(t * 100)), str(c(b)), str(c(q)), str(c(total)),
                      numero(f['NUMERO']),
                      '' if fuera or libro == 3 else nif, nif if fuera else '']
            if libro == 1:
                campos += [str(int(r * 100)), str(c(qr))]
            elif libro == 3:
                campos += ['0', '0']
            else:
                campos += [str(c(q))]
            registros.append('|'.join(campos))


def linea(texto):
    """The schedule's rows (year, percentage, amount), in either stored form."""
    filas = []
    if '#' in texto:
        primero, resto = texto.split('#', 1)
        ano_fila = int(primero)
        valores = [v for v in resto.split('/') if v != '']
        for i in range(0, len(valores), 3):
            n, pct, imp = int(valores[i]), D(valores[i + 1].replace(',', '.')), D(valores[i + 2].replace(',', '.'))
            for _ in range(n):
                filas.append((ano_fila, pct, imp))
                ano_fila += 1
    else:
        valores = [v for v in texto.split('/') if v != '']
        for i in range(0, len(valores), 3):
            filas.append((int(valores[i]), D(valores[i + 1].replace(',', '.')), D(valores[i + 2].replace(',', '.'))))
    return filas


if con_bienes:
    gastos = {}
    for g in tabla('GASTOS1.DBF'):
        gastos[(g['NUMERO'] or '').ljust(10)] = g
    for b in tabla('BIENES1.DBF'):
        entrada = None
        for fila in linea(b['LINEA'] or ''):
            if fila[0] >= ano:
                if fila[0] == ano:
                    entrada = fila
                break
        if entrada is None:
            continue
        factura = (b['FACTURA'] or '').strip()
        g = gastos.get(('   ' + factura).ljust(10))
        if g is None and '/' in factura[1:4]:
            serie, num = factura.split('/', 1)
            g = gastos.get((serie.ljust(3) + num).ljust(10))
        euro = bool(b['EURO'])
        base = euros(dec(b['BASE']), euro)
        tipo = dec(b['IVA'])
        cuota = r2(base * tipo / 100)
        nif = nif_limpio(g['CIF'])
        fuera = len(nif) >= 2 and nif[0].isalpha() and nif[1].isalpha() and nif[:2].isascii()
        baja = b['FBAJA']
        varpatri = euros(dec(b['VARPATRI']), euro) if baja is not None and baja.year == ano else D(0)
        registros.append('|'.join([
            'I', '', g['FECHA'].strftime('%Y%m%d'), b['FCOMIENZO'].strftime('%Y%m%d'),
            str(int(tipo * 100)), str(c(base)), str(c(cuota)), str(c(base + cuota)), factura,
            '' if fuera else nif, nif if fuera else '',
            str(int(entrada[1])), str(c(euros(entrada[2], euro))), str(c(varpatri)),
            (b['DESCRIPCIO'] or '').strip()[:17]]))
print(json.dumps(registros))
