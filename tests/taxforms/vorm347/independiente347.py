# Form 347 computed apart from the program, on the tables as python3-dbfread reads them, with exact
# decimals rounded half away from zero; then the program's file cut at the layout's positions and
# every field compared with that computation. Prints one line per difference and exits 1 when
# there is any; prints the number of parties and exits 0 otherwise.
#
#   independiente347.py COMPANY_FOLDER YEAR PAYROLL RENT SOCIAL_SECURITY FILE
import sys, datetime, unicodedata, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, ano = sys.argv[1], int(sys.argv[2])
sueldos, alquileres, seguridad = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
fichero = sys.argv[6]
PESETAS = D('166.386')
PERSONA = set(" ',-.ABCDEFGHIJKLMNOPQRSTUVWXYZ´ÇÑ")
ENTIDAD = set(" &',-./0123456789:;ABCDEFGHIJKLMNOPQRSTUVWXYZ_´ÇÑ")


def redondear(x, decimales):
    return x.quantize(D(1).scaleb(-decimales), rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


def mayusculas(t):
    r, blanco = '', True
    for c in t:
        if c == ' ':
            if not blanco:
                r += c
            blanco = True
            continue
        blanco = False
        if c in 'áéíóúüàèìòùâêîôûäëïöÁÉÍÓÚÜÀÈÌÒÙÂÊÎÔÛÄËÏÖ':
            c = unicodedata.normalize('NFD', c)[0]
        r += c.upper()
    return r


def filtro(conjunto, t):
    return ''.join(c for c in mayusculas(t) if c in conjunto)


def limpiar_nif(t):
    return ''.join(c for c in t if c.isascii() and (c.isdigit() or c.isupper()))


def provincia(ciudad):
    c = ciudad[:5]
    if len(c) == 5 and c.isdigit() and 1 <= int(c[:2]) <= 52:
        return c[:2]
    return '01'


def postal(ciudad):
    return ciudad[:5] if provincia(ciudad) == ciudad[:2] and ciudad[:5].isdigit() else ''


def tabla(nombre):
    return list(dbfread.DBF(carpeta + '/' + nombre, encoding='cp1252'))


def importe(f):
    euro = bool(f['EURO'])
    decimales = 2 if euro else 0
    suma = D(0)
    for i in (1, 2, 3):
        b = dec(f['BASE%d' % i])
        suma += b
        if b != 0:
            suma += redondear(b * dec(f['IVA%d' % i]) / 100, decimales)
            suma += redondear(b * dec(f['RE%d' % i]) / 100, decimales)
    if not euro:
        suma = redondear(redondear(suma, 0) / PESETAS, 2)
    return int(suma * 100)


partes = {}
for letra, docs, maestro in (('A', 'GASTOS1.DBF', 'PROVEEDO.DBF'), ('B', 'INGRESO1.DBF', 'CLIENTE.DBF')):
    fichas = {}
    for m in tabla(maestro):
        fichas.setdefault((m['NOMBREF'] or '').rstrip(), m)
    filas = [f for f in tabla(docs) if f['FECHA'] is not None and f['FECHA'].year == ano]
    filas.sort(key=lambda f: f['FECHA'])
    for f in filas:
        if letra == 'A':
            ep = int(f['EPIGRAFE'] or 0)
            if ep in (sueldos, seguridad) or dec(f['RETENIDO']) != 0:
                continue
        nombre = (f['NOMBREF'] or '').rstrip()
        clave = (letra + filtro(ENTIDAD, nombre))[:41].rstrip()
        p = partes.get(clave)
        if p is None:
            p = {'cif': limpiar_nif(f['CIF'] or ''), 'dir': '', 'ciudad': '', 'alq': False,
                 'total': 0, 't': [0, 0, 0, 0]}
            m = fichas.get(nombre)
            if m is not None:
                p['dir'] = mayusculas((m['DIRECCIONF'] or '').rstrip())
                p['ciudad'] = mayusculas((m['CIUDADF'] or '').rstrip())
            elif letra == 'B':
                p['dir'] = mayusculas((f['DIRECCIONF'] or '').rstrip())
                p['ciudad'] = mayusculas((f['CIUDADF'] or '').rstrip())
            p['alq'] = letra == 'A' and int(f['EPIGRAFE'] or 0) == alquileres
            partes[clave] = p
        a = importe(f)
        p['total'] += a
        p['t'][(f['FECHA'].month - 1) // 3] += a

esperadas = {}
for clave, p in partes.items():
    if p['total'] < 300506:
        continue
    if p['cif'] and not ('A' <= p['cif'][0] <= 'Z'):
        clave = filtro(PERSONA, clave)
    esperadas[clave] = p

errores = []


def igual(que, visto, esperado):
    if visto != esperado:
        errores.append('%s: %r en lugar de %r' % (que, visto, esperado))


def s16(centimos):
    return ('N' if centimos < 0 else ' ') + str(abs(centimos)).rjust(15, '0')


datos = open(fichero, 'rb').read()
igual('longitud', len(datos) % 502, 0)
registros = [datos[i:i + 502] for i in range(0, len(datos), 502)]
for r in registros:
    igual('fin de registro', r[500:], b'\r\n')
texto = [r[:500].decode('cp1252') for r in registros]
uno = texto[0]
igual('tipo 1', uno[0:4], '1347')
igual('ejercicio', uno[4:8], '%04d' % ano)
igual('soporte', uno[57], 'T')
igual('número de declarados', uno[135:144], '%09d' % len(esperadas))
igual('importe total', uno[144:160], s16(sum(p['total'] for p in esperadas.values())))
igual('inmuebles', uno[160:169], '000000000')
igual('importe de inmuebles', uno[169:184], '0' * 15)
igual('blancos 185-390', uno[184:390], ' ' * 206)
igual('blancos 400-500', uno[399:500], ' ' * 101)
vistos = set()
for t in texto[1:]:
    igual('tipo 2', t[0:4], '2347')
    igual('hoja', t[75], 'D')
    clave = t[81] + t[35:75].rstrip()
    p = esperadas.get(clave)
    if p is None:
        errores.append('declarado que no debía estar: %r' % clave)
        continue
    vistos.add(clave)
    igual(clave + ' ejercicio', t[4:8], '%04d' % ano)
    igual(clave + ' NIF declarante', t[8:17], uno[8:17])
    igual(clave + ' NIF', t[17:26], p['cif'][:9].ljust(9))
    igual(clave + ' NIF representante', t[26:35], ' ' * 9)
    igual(clave + ' provincia', t[76:78], provincia(p['ciudad']))
    igual(clave + ' blancos 79-81', t[78:81], '   ')
    igual(clave + ' importe', t[82:98], s16(p['total']))
    igual(clave + ' seguro', t[98], ' ')
    igual(clave + ' arrendamiento', t[99], 'X' if p['alq'] else ' ')
    igual(clave + ' metálico', t[100:115], '0' * 15)
    igual(clave + ' transmisiones', t[115:131], s16(0))
    igual(clave + ' año metálico', t[131:135], '0000')
    for q in range(4):
        igual('%s trimestre %d' % (clave, q + 1), t[135 + 32 * q:151 + 32 * q], s16(p['t'][q]))
        igual('%s transmisiones %d' % (clave, q + 1), t[151 + 32 * q:167 + 32 * q], s16(0))
    igual(clave + ' blancos 264-500', t[263:500], ' ' * 237)
for clave in esperadas:
    if clave not in vistos:
        errores.append('falta el declarado %r' % clave)
for e in errores:
    print(e)
if errores:
    sys.exit(1)
print(len(esperadas))
