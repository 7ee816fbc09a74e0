// Realtime fan-out benchmark: 200 sockets join one channel, one more socket broadcasts in
// windows of 100 messages, and the figure is broadcasts delivered per second across all the
// receivers (each window waits for every receiver to have the whole window).
// Usage: node realtime_fanout.mjs ws://HOST:PORT/realtime/v1/websocket API_KEY
import WebSocket from "ws";

const [endpoint, key] = process.argv.slice(2);
if (!endpoint || !key) {
  console.error("usage: realtime_fanout.mjs WS_URL API_KEY");
  process.exit(2);
}
const RECEIVERS = 200;
const WINDOW = 100;
const WINDOWS = 30;
const topic = `realtime:bench-${process.pid}`;

function open() {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(`${endpoint}?apikey=${encodeURIComponent(key)}&vsn=2.0.0`);
    ws.binaryType = "arraybuffer";
    ws.once("open", () => resolve(ws));
    ws.once("error", reject);
  });
}

function join(ws) {
  return new Promise((resolve, reject) => {
    const onMessage = (data, binary) => {
      if (binary) return;
      const [, ref, , event, payload] = JSON.parse(data.toString());
      if (ref !== "1" || event !== "phx_reply") return;
      ws.off("message", onMessage);
      payload.status === "ok" ? resolve() : reject(new Error(JSON.stringify(payload)));
    };
    ws.on("message", onMessage);
    const config = { broadcast: { self: false, ack: false }, presence: { enabled: false } };
    ws.send(JSON.stringify(["1", "1", topic, "phx_join", { config, access_token: key }]));
  });
}

const receivers = [];
const counts = new Array(RECEIVERS).fill(0);
for (let i = 0; i < RECEIVERS; ++i) {
  const ws = await open();
  await join(ws);
  ws.on("message", (_data, binary) => {
    if (binary) counts[i]++;
  });
  ws.on("close", () => {
    console.error(`receiver ${i} was disconnected`);
    process.exit(1);
  });
  receivers.push(ws);
}
const sender = await open();
await join(sender);

let sent = 0;
const payload = {
  type: "doc_update",
  payload: { blocks: [{ type: "paragraph", text: "x".repeat(64) }] },
};
async function caughtUp() {
  while (counts.some((c) => c < sent)) await new Promise((r) => setImmediate(r));
}

const started = process.hrtime.bigint();
for (let w = 0; w < WINDOWS; ++w) {
  for (let i = 0; i < WINDOW; ++i) {
    sender.send(
      JSON.stringify([
        "1",
        null,
        topic,
        "broadcast",
        { type: "broadcast", event: "message", payload },
      ]),
    );
    ++sent;
  }
  await caughtUp();
}
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
const delivered = sent * RECEIVERS;
console.log(
  `realtime fan-out: ${sent} broadcasts to ${RECEIVERS} sockets, ${delivered} deliveries in ` +
    `${seconds.toFixed(2)} s = ${Math.round(delivered / seconds)} messages/s delivered`,
);
for (const ws of [...receivers, sender]) (ws.removeAllListeners("close"), ws.terminate());
