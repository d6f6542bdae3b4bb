// The official MCP SDK client as an outside agent runs it, over HTTP or
// through the stdio bridge. Usage: node McpSdkPeer.mjs <node_modules> http <port>
// | stdio <bridge> <port> | calls <bridge> <port> <[{name, arguments}...]>.
// Prints one JSON line with what it saw; "calls" only makes the tool calls,
// in order, and prints their results.
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, mode, target, port, callList] = process.argv.slice(2);
const sdk = (file) => import(pathToFileURL(path.join(modules, '@modelcontextprotocol/sdk/dist/esm', file)).href);
const { Client } = await sdk('client/index.js');

let transport;
if (mode === 'http') {
  const { StreamableHTTPClientTransport } = await sdk('client/streamableHttp.js');
  transport = new StreamableHTTPClientTransport(new URL(`http://127.0.0.1:${target}/mcp`));
} else {
  const { StdioClientTransport } = await sdk('client/stdio.js');
  transport = new StdioClientTransport({ command: target, args: ['--port', port], stderr: 'ignore' });
}

// The first message out and the answer to it, as they crossed the wire.
const seen = {};
const send = transport.send.bind(transport);
transport.send = async (message, options) => {
  if (seen.firstId === undefined) {
    seen.firstId = message.id;
    seen.askedVersion = message.params?.protocolVersion;
  }
  return send(message, options);
};
const start = transport.start.bind(transport);
transport.start = async () => {
  const receive = transport.onmessage;
  transport.onmessage = (message, extra) => {
    if (seen.acceptedVersion === undefined && message.result?.protocolVersion) {
      seen.acceptedVersion = message.result.protocolVersion;
    }
    receive(message, extra);
  };
  return start();
};

const client = new Client({ name: 'zrv-test-agent', version: '1.0.0' });
const out = {};
if (mode === 'calls') {
  try {
    await client.connect(transport);
    out.results = [];
    for (const { name, arguments: args } of JSON.parse(callList)) {
      out.results.push(await client.callTool({ name, arguments: args ?? {} }));
    }
    await client.close();
  } catch (error) {
    out.failure = String(error?.stack ?? error);
  }
  process.stdout.write(JSON.stringify(out) + '\n');
  process.exit(0);
}
try {
  await client.connect(transport);
  Object.assign(out, seen);
  out.instructions = client.getInstructions();
  out.serverName = client.getServerVersion()?.name;
  out.tools = (await client.listTools()).tools.map((tool) => tool.name);
  out.resources = (await client.listResources()).resources.map((resource) => resource.uri);
  const rules = await client.readResource({ uri: 'zorvane3d://docs/rules' });
  out.rulesLength = rules.contents[0].text.length;
  out.rulesMime = rules.contents[0].mimeType;
  try {
    await client.readResource({ uri: 'zorvane3d://docs/nothing' });
    out.unknownUri = 'answered';
  } catch (error) {
    out.unknownUri = error.code;
  }
  const documentation = await client.callTool({ name: 'get_documentation', arguments: {} });
  out.documentationIsError = documentation.isError === true;
  out.documentationText = documentation.content[0].type;
  const shot = await client.callTool({ name: 'get_screenshot', arguments: {} });
  out.screenshot = shot.content.map((item) => ({ type: item.type, mimeType: item.mimeType, data: item.data }));
  const halfViewpoint = await client.callTool({ name: 'get_screenshot', arguments: { cameraPosition: { x: 1 } } });
  out.halfViewpoint = { isError: halfViewpoint.isError === true, text: halfViewpoint.content[0].text };
  out.ping = await client.ping();
  await client.close();
} catch (error) {
  out.failure = String(error?.stack ?? error);
}
process.stdout.write(JSON.stringify(out) + '\n');
process.exit(0);
