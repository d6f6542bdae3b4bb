// A WebSocket server for the client's tests, built on the npm package ws
// (installed by scripts/test into the folder ZRV_TEST_NODE_MODULES names).
//
//   node WebSocketTestPeer.cjs [certificate.pem key.pem [minVersion maxVersion]]
//
// The versions are Node's names ("TLSv1.1" ... "TLSv1.3"); versions below
// TLS 1.2 need OpenSSL's security level 0, which is then set.
// Listens on 127.0.0.1 at an ephemeral port and prints "port <n>". It echoes
// every message with its own type, except these text commands:
//   close-bye   closes with code 1000 and the reason "bye"
//   drop        ends the TCP connection without a close frame
//   fragments   sends "hello" as the two fragments "he" and "llo"
//   ping        sends a ping "p"; the answering pong is reported as "pong:p"
// Each closed connection prints "closed <code> <reason>". The peer exits
// when its standard input closes, so it never outlives the test.
'use strict';

const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');

const modules = process.env.ZRV_TEST_NODE_MODULES;
const { WebSocketServer } = require(path.join(modules, 'ws'));

const [certificate, key, minVersion, maxVersion] = process.argv.slice(2);
const tlsOptions = () => {
  const options = { cert: fs.readFileSync(certificate), key: fs.readFileSync(key) };
  if (minVersion) Object.assign(options, { minVersion, maxVersion, ciphers: 'DEFAULT@SECLEVEL=0' });
  return options;
};
const server = certificate ? https.createServer(tlsOptions()) : http.createServer();
const peer = new WebSocketServer({ server, perMessageDeflate: false });

peer.on('connection', (socket) => {
  socket.on('message', (data, isBinary) => {
    if (!isBinary) {
      const text = data.toString();
      if (text === 'close-bye') return socket.close(1000, 'bye');
      if (text === 'drop') return socket.terminate();
      if (text === 'fragments') {
        socket.send('he', { fin: false });
        return socket.send('llo', { fin: true });
      }
      if (text === 'ping') return socket.ping('p');
    }
    socket.send(data, { binary: isBinary });
  });
  socket.on('pong', (data) => socket.send('pong:' + data.toString()));
  socket.on('close', (code, reason) => console.log(`closed ${code} ${reason.toString()}`));
});

server.listen(0, '127.0.0.1', () => console.log(`port ${server.address().port}`));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
