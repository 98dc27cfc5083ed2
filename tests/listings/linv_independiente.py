# The inventory's footer computed apart from the program, on ARTICULO as python3-dbfread reads
# it, with exact decimals rounded half away from zero. Arguments: folder, "1" to include the VAT
# ("0" not), currency ("e" euros, "p" pesetas), the four VAT rates separated by commas. Prints
# "articles|stock in thousandths|value in cents (whole pesetas)".
import sys, dbfread
from decimal import Decimal as D, ROUND_HALF_UP

carpeta, incluir, moneda, tipos = sys.argv[1:5]
incluir = incluir == '1'
tipos = [D(t) for t in tipos.split(',')]
PESETAS = D('166.386')


def redondear(x, decimales):
    return x.quantize(D(1).scaleb(-decimales), rounding=ROUND_HALF_UP)


def dec(v):
    return D(repr(v)) if v is not None else D(0)


articulos, cantidad, valor = 0, D(0), D(0)
for f in dbfread.DBF(carpeta + '/ARTICULO.DBF', encoding='cp1252'):
    stock = dec(f['STOCK'])
    if stock <= 0:
        continue
    compra = dec(f['COMPRA'])
    indice = min(max(int(f['IVA'] or 0), 0), 3)
    factor = 1 + tipos[indice] / 100
    incluido = bool(f['IVAINCL'])
    if incluido and not incluir:
        precio = redondear(compra / factor, 2)
    elif not incluido and incluir:
        precio = redondear(compra * factor, 2)
    else:
        precio = compra
    decimales = 2
    if moneda == 'p':
        precio = redondear(precio * PESETAS, 0)
        decimales = 0
    articulos += 1
    cantidad += stock
    valor += redondear(stock * precio, decimales)

print('%d|%d|%d' % (articulos, int(cantidad * 1000), int(valor * (100 if moneda == 'e' else 1))))
