# Forms 190 and 180 computed apart from the program, on the tables as python3-dbfread reads them,
# with exact decimals rounded half away from zero; then each of the program's files cut at the
# layout's positions and every field compared with that computation. Prints one line per
# difference and exits 1 when there is any; prints the numbers of recipients of 190 and 180 and
# exits 0 otherwise.
#
#   independiente190.py COMPANY_FOLDER YEAR PAYROLL RENT FILE_190 FILE_180
import sys, unicodedata, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, ano = sys.argv[1], int(sys.argv[2])
sueldos, alquileres = int(sys.argv[3]), int(sys.argv[4])
ficheros = {True: sys.argv[5], False: sys.argv[6]}
PESETAS = D('166.386')
PERSONA = set(" ',-.ABCDEFGHIJKLMNOPQRSTUVWXYZ´ÇÑ")
ENTIDAD = set(" &',-./0123456789:;ABCDEFGHIJKLMNOPQRSTUVWXYZ_´ÇÑ")
SUBCLAVES = dict(zip('ABCDEFGHIJKL', (0, 3, 0, 0, 0, 2, 3, 4, 2, 0, 2, 21)))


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


def centimos(importe, euro):
    if not euro:
        importe = redondear(importe / PESETAS, 2)
    return int(redondear(importe * 100, 0))


def tabla(nombre):
    return list(dbfread.DBF(carpeta + '/' + nombre, encoding='cp1252'))


fichas = {}
for m in tabla('PROVEEDO.DBF'):
    fichas.setdefault((m['NOMBREF'] or '').rstrip(), m)
gastos = [f for f in tabla('GASTOS1.DBF') if f['FECHA'] is not None and f['FECHA'].year == ano]
gastos.sort(key=lambda f: f['FECHA'])  # stable: the index keeps the order of entry on a date


def calcular(es190):
    lista, indices = [], {}
    for f in gastos:
        ep = int(f['EPIGRAFE'] or 0)
        euro = bool(f['EURO'])
        retenido = centimos(dec(f['RETENIDO']), euro)
        if es190:
            letra = 'A' if ep == sueldos else None if ep == alquileres else 'G' if retenido else None
        else:
            letra = '1' if ep == alquileres and retenido else None
        if letra is None:
            continue
        nombre = (f['NOMBREF'] or '').rstrip()
        cif = (f['CIF'] or '').rstrip()
        persona = cif != '' and not ('A' <= cif[0] <= 'Z')
        clave = letra + filtro(PERSONA if persona else ENTIDAD, nombre)
        p = indices.get(clave.upper())
        if p is None:
            m = fichas.get(nombre)
            p = {'clave': clave, 'nif': limpiar_nif(cif)[:9],
                 'prov': provincia((m['CIUDADF'] or '').rstrip()) if m is not None else '01',
                 'integro': 0, 'retenido': 0, 'porcentaje': 0}
            indices[clave.upper()] = p
            lista.append(p)
        p['integro'] += centimos(dec(f['BASE1']) + dec(f['BASE2']) + dec(f['BASE3']), euro)
        p['retenido'] += retenido
        if not es190:
            p['porcentaje'] = int(redondear(dec(f['RETENCION']) * 100, 0))
    return lista


errores = []


def igual(que, visto, esperado):
    if visto != esperado:
        errores.append('%s: %r en lugar de %r' % (que, visto, esperado))


def s(centimos, ancho):
    return ('N' if centimos < 0 else ' ') + str(abs(centimos)).rjust(ancho - 1, '0')


def i(centimos, ancho):
    assert centimos >= 0
    return str(centimos).rjust(ancho, '0')


cuentas = []
for es190 in (True, False):
    modelo = '190' if es190 else '180'
    largo = 500 if es190 else 250
    esperados = calcular(es190)
    cuentas.append(len(esperados))
    datos = open(ficheros[es190], 'rb').read()
    igual(modelo + ' longitud', len(datos) % (largo + 2), 0)
    registros = [datos[k:k + largo + 2] for k in range(0, len(datos), largo + 2)]
    for r in registros:
        igual(modelo + ' fin de registro', r[largo:], b'\r\n')
    texto = [r[:largo].decode('cp1252') for r in registros]
    uno = texto[0]
    igual(modelo + ' tipo 1', uno[0:4], '1' + modelo)
    igual(modelo + ' ejercicio', uno[4:8], '%04d' % ano)
    igual(modelo + ' soporte', uno[57], 'T')
    igual(modelo + ' declaración', uno[107:120], modelo + '0' * 10)
    igual(modelo + ' complementaria', uno[120:135], '  ' + '0' * 13)
    igual(modelo + ' perceptores', uno[135:144], '%09d' % len(esperados))
    igual(modelo + ' percepciones', uno[144:160], s(sum(p['integro'] for p in esperados), 16))
    igual(modelo + ' retenciones', uno[160:175], i(sum(p['retenido'] for p in esperados), 15))
    igual(modelo + ' blancos del tipo 1', uno[175:largo], ' ' * (largo - 175))
    igual(modelo + ' registros', len(texto) - 1, len(esperados))
    for p, t in zip(esperados, texto[1:]):
        c = modelo + ' ' + p['clave']
        igual(c + ' tipo 2', t[0:4], '2' + modelo)
        igual(c + ' ejercicio', t[4:8], '%04d' % ano)
        igual(c + ' NIF retenedor', t[8:17], uno[8:17])
        igual(c + ' NIF', t[17:26], p['nif'].ljust(9))
        igual(c + ' NIF representante', t[26:35], ' ' * 9)
        igual(c + ' nombre', t[35:75], p['clave'][1:41].ljust(40))
        igual(c + ' provincia', t[75:77], p['prov'])
        igual(c + ' clave', t[77], p['clave'][0])
        if es190:
            igual(c + ' subclave', t[78:80], '01' if SUBCLAVES[p['clave'][0]] else '00')
            igual(c + ' dinerarias', t[80:94], s(p['integro'], 14))
            igual(c + ' retenciones', t[94:107], i(p['retenido'], 13))
            igual(c + ' especie', t[107:121], s(0, 14))
            igual(c + ' efectuados', t[121:134], '0' * 13)
            igual(c + ' repercutidos', t[134:147], '0' * 13)
            igual(c + ' devengo', t[147:151], '0000')
            igual(c + ' Ceuta', t[151], '0')
            if p['clave'][0] == 'A':  # its additional data count: the starting values
                igual(c + ' nacimiento', t[152:156], '0000')
                igual(c + ' situación', t[156], '3')
                igual(c + ' cónyuge', t[157:166], ' ' * 9)
                igual(c + ' discapacidad', t[166], '0')
                igual(c + ' relación', t[167], '1')
            else:
                igual(c + ' nacimiento a relación', t[152:168], '00000' + ' ' * 9 + '00')
            igual(c + ' marcas e importes 169-254', t[168:254], '0' * 86)
            igual(c + ' blancos 255-500', t[254:500], ' ' * 246)
        else:
            igual(c + ' base', t[78:92], s(p['integro'], 14))
            igual(c + ' porcentaje', t[92:96], '%04d' % p['porcentaje'])
            igual(c + ' retención', t[96:109], i(p['retenido'], 13))
            igual(c + ' devengo', t[109:113], '0000')
            igual(c + ' blancos 114-250', t[113:250], ' ' * 137)
for e in errores:
    print(e)
if errores:
    sys.exit(1)
print(*cuentas)
