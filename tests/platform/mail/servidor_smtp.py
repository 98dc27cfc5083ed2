#!/usr/bin/python3
"""An SMTP server for the e-mail tests, on 127.0.0.1 and a free port.

Prints "PUERTO <n>" once it listens, then serves until killed. Every message it accepts is
written to the output folder as <n>.eml with its envelope recipients in <n>.rcpt (one a line).

  servidor_smtp.py --salida DIR [--modo plano|starttls|tls|corte] [--cert C --clave K]
                   [--usuario U --contrasena P] [--rechazar DIRECCION]...

"corte" accepts the envelope and the start of DATA, then closes the connection.
"""
import argparse
import asyncio
import os
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Manejador:
    def __init__(self, salida, rechazados):
        self.salida = salida
        self.rechazados = set(r.lower() for r in rechazados)
        self.n = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.rechazados:
            return '550 5.1.1 Destinatario desconocido'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        self.n += 1
        base = os.path.join(self.salida, str(self.n))
        with open(base + '.tmp', 'wb') as f:
            f.write(envelope.original_content)
        with open(base + '.rcpt', 'w') as f:
            f.write('\n'.join(envelope.rcpt_tos) + '\n')
        os.rename(base + '.tmp', base + '.eml')
        return '250 Message accepted for delivery'


async def corte(reader, writer):
    writer.write(b'220 prueba ESMTP\r\n')
    await writer.drain()
    while True:
        line = await reader.readline()
        if not line:
            break
        cmd = line.strip().upper()
        if cmd.startswith(b'EHLO') or cmd.startswith(b'HELO'):
            writer.write(b'250-prueba\r\n250 8BITMIME\r\n')
        elif cmd.startswith(b'DATA'):
            writer.write(b'354 Adelante\r\n')
            await writer.drain()
            await reader.read(200)
            writer.close()
            return
        elif cmd.startswith(b'QUIT'):
            writer.write(b'221 Adios\r\n')
            await writer.drain()
            writer.close()
            return
        else:
            writer.write(b'250 OK\r\n')
        await writer.drain()


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--salida', required=True)
    p.add_argument('--modo', default='plano')
    p.add_argument('--cert')
    p.add_argument('--clave')
    p.add_argument('--usuario')
    p.add_argument('--contrasena')
    p.add_argument('--rechazar', action='append', default=[])
    a = p.parse_args()

    contexto = None
    if a.cert:
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(a.cert, a.clave)

    def autenticar(server, session, envelope, mechanism, auth_data):
        ok = (a.usuario is not None and auth_data.login == a.usuario.encode()
              and auth_data.password == a.contrasena.encode())
        return AuthResult(success=ok, handled=False)

    manejador = Manejador(a.salida, a.rechazar)

    def fabrica():
        opciones = dict(hostname='prueba', ident='prueba ESMTP')
        if a.usuario:
            # Over TLS from the first byte the connection is already encrypted.
            opciones.update(authenticator=autenticar, auth_required=True,
                            auth_require_tls=a.modo != 'tls')
        if a.modo == 'starttls':
            opciones.update(tls_context=contexto, require_starttls=True)
        return SMTP(manejador, **opciones)

    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(('127.0.0.1', 0))
    sock.listen(8)
    puerto = sock.getsockname()[1]

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    if a.modo == 'corte':
        servidor = loop.run_until_complete(asyncio.start_server(corte, sock=sock))
    else:
        servidor = loop.run_until_complete(loop.create_server(
            fabrica, sock=sock, ssl=contexto if a.modo == 'tls' else None))
    print('PUERTO %d' % puerto, flush=True)
    try:
        loop.run_forever()
    finally:
        servidor.close()


if __name__ == '__main__':
    main()
