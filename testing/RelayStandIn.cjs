// A stand-in for the multiplayer relay, for the session's tests, built on
// the npm package ws (installed by scripts/test into the folder
// ZRV_TEST_NODE_MODULES names).
//
//   node RelayStandIn.cjs
//
// Listens on 127.0.0.1 at an ephemeral port and prints "port <n>". A
// WebSocket at any path joins the room of its "room" query value as the
// player of its "player" value; every frame a player sends goes, with its
// own type, to the room's other players. A player who would take a room
// past its "max" value is closed with 1013 and the reason "Room is full".
// GET <path>/rooms?project=<guid> lists the rooms of that game as
// [{"room", "count"}], the room names without the "<guid>_" prefix, or
// with the text the command "rooms" set.
//
// It prints, one line each:
//   connect <query as JSON>       a player joined (values decoded)
//   pass <player> text|binary <payload, or its length for binary>
//   closed <player> <code> <reason>
//   rooms <path and query>        a room list was asked for
//   rooms set                     the command "rooms" took effect
// and takes these commands on its standard input:
//   inject <room> <player> <text>   sends the text frame to the room's
//                                   players but the named one, as if it sent it
//   injectbin <room> <player> <hex> the same with a binary frame of those bytes
//   injectbig <room> <player> <n>   the same with a text frame of n bytes
//   close <player> <code> [reason]  closes the player's socket
//   drop <player>                   ends its TCP connection, no close frame
//   rooms [text]                    answers room list requests with the text
//                                   from now on; without text, with the rooms
// It exits when its standard input closes, so it never outlives the test.
'use strict';

const http = require('http');
const path = require('path');
const readline = require('readline');

const modules = process.env.ZRV_TEST_NODE_MODULES;
const { WebSocketServer } = require(path.join(modules, 'ws'));

// room key -> Map(player guid -> socket)
const rooms = new Map();
const players = new Map();
// The room list's answer set by the command "rooms"; null: the real rooms.
let roomsReply = null;

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://relay');
  if (request.method === 'GET' && url.pathname.endsWith('/rooms')) {
    console.log(`rooms ${request.url}`);
    if (roomsReply !== null) {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      return response.end(roomsReply);
    }
    const prefix = (url.searchParams.get('project') || '') + '_';
    const list = [];
    for (const [key, members] of rooms) {
      if (key.startsWith(prefix)) list.push({ room: key.slice(prefix.length), count: members.size });
    }
    response.writeHead(200, { 'Content-Type': 'application/json' });
    return response.end(JSON.stringify(list));
  }
  response.writeHead(404);
  response.end();
});

const relay = new WebSocketServer({ server, perMessageDeflate: false });

relay.on('connection', (socket, request) => {
  const query = new URL(request.url, 'http://relay').searchParams;
  const room = query.get('room') || '';
  const player = query.get('player') || '';
  const max = Number(query.get('max') || '0');
  console.log(`connect ${JSON.stringify(Object.fromEntries(query))}`);
  if (!rooms.has(room)) rooms.set(room, new Map());
  const members = rooms.get(room);
  if (max > 0 && members.size >= max) return socket.close(1013, 'Room is full');
  members.set(player, socket);
  players.set(player, socket);

  socket.on('message', (data, isBinary) => {
    console.log(`pass ${player} ${isBinary ? 'binary ' + data.length : 'text ' + data.toString()}`);
    for (const [other, peer] of members) {
      if (other !== player) peer.send(data, { binary: isBinary });
    }
  });
  socket.on('close', (code, reason) => {
    if (members.get(player) === socket) members.delete(player);
    if (members.size === 0) rooms.delete(room);
    if (players.get(player) === socket) players.delete(player);
    console.log(`closed ${player} ${code} ${reason.toString()}`);
  });
});

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const words = line.split(' ');
  const injected = {
    inject: () => words.slice(3).join(' '),
    injectbin: () => Buffer.from(words[3] || '', 'hex'),
    injectbig: () => 'x'.repeat(Number(words[3])),
  }[words[0]];
  if (injected) {
    const frame = injected();
    for (const [other, peer] of rooms.get(words[1]) || []) {
      if (other !== words[2]) peer.send(frame, { binary: words[0] === 'injectbin' });
    }
    console.log(`injected ${words[1]}`);
  } else if (words[0] === 'close') {
    const socket = players.get(words[1]);
    if (socket) socket.close(Number(words[2]), words.slice(3).join(' '));
  } else if (words[0] === 'rooms') {
    roomsReply = words.length > 1 ? words.slice(1).join(' ') : null;
    console.log('rooms set');
  } else if (words[0] === 'drop') {
    const socket = players.get(words[1]);
    if (socket) socket.terminate();
  }
});

server.listen(0, '127.0.0.1', () => console.log(`port ${server.address().port}`));
process.stdin.on('end', () => process.exit(0));
