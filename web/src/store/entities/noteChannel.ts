// The live channel of one open note ("collaboration:<note id>"): presence of the editors that have
// it open, and the saved block document broadcast to them. Failures never reach the editor: the
// channel is a convenience, the note store is the truth.
import type { RealtimeChannel } from "@supabase/supabase-js";
import { getCurrentUser, getSupabase } from "../supabase";
import type { WrappedBlocks } from "../records";

export interface NoteChannel {
  /** Sends the document to the note's other open editors. */
  send(doc: WrappedBlocks): void;
  leave(): void;
}

/** Joins the note's channel; `onDoc` receives documents the other editors send. */
export function joinNoteChannel(noteId: string, onDoc: (doc: WrappedBlocks) => void): NoteChannel {
  let channel: RealtimeChannel | undefined;
  let joined = false;
  let left = false;
  // A document saved before the join completes waits for it: sent earlier, the client library
  // would fall back to a REST broadcast, which the service does not offer.
  let waiting: WrappedBlocks | undefined;
  const broadcast = (doc: WrappedBlocks) =>
    void channel
      ?.send({ type: "broadcast", event: "message", payload: { type: "doc_update", payload: doc } })
      .catch(() => undefined);
  void (async () => {
    const user = await getCurrentUser();
    if (!user) return console.info("No authenticated user for real-time collaboration.");
    const supabase = getSupabase();
    const { data: profile } = await supabase
      .from("profiles")
      .select("full_name,avatar_url")
      .eq("id", user.id)
      .maybeSingle();
    if (left) return;
    channel = supabase.channel(`collaboration:${noteId}`, {
      config: { presence: { key: crypto.randomUUID() } },
    });
    channel
      .on("broadcast", { event: "message" }, ({ payload }) => {
        const message = payload as { type?: string; payload?: WrappedBlocks };
        if (message.type === "doc_update" && Array.isArray(message.payload?.blocks)) {
          onDoc(message.payload);
        }
      })
      .subscribe((status) => {
        joined = status === "SUBSCRIBED";
        if (!joined || !channel) return;
        if (waiting) broadcast(waiting);
        waiting = undefined;
        void channel.track({
          user: {
            id: user.id,
            name: profile?.full_name || user.email || "Anonymous",
            avatar_url: profile?.avatar_url ?? null,
          },
          cursor: { x: 0, y: 0 },
        });
      });
  })().catch((error) => console.warn("[Notes] live channel unavailable:", error));

  return {
    send(doc) {
      if (joined) broadcast(doc);
      else waiting = doc;
    },
    leave() {
      left = true;
      if (channel)
        void getSupabase()
          .removeChannel(channel)
          .catch(() => undefined);
    },
  };
}
