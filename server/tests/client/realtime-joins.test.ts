// A realtime join's database check runs off the event loop: on a service with a single loop
// thread, a join to a note's channel whose check waits on a lock leaves the loop free, so a REST
// select on another connection is answered meanwhile, and the join is answered once the lock
// goes, admitting the note's owner and refusing a stranger.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { signedInUser, type SignedInUser } from "../../../tests/support/project";
import { psql, sql } from "../../../tests/support/psql";
import { until, watch } from "../../../tests/support/realtime";
import { startService, type Service } from "../../../tests/support/service";

describe("a join waiting on the database", () => {
  let service: Service;
  let owner: SignedInUser;
  let other: SignedInUser;
  beforeAll(async () => {
    service = await startService({ env: { ORVANTA_THREADS: "1" } });
    [owner, other] = await Promise.all([
      signedInUser("join-owner", service),
      signedInUser("join-other", service),
    ]);
  });
  afterAll(async () => {
    await Promise.all([owner?.client.removeAllChannels(), other?.client.removeAllChannels()]);
    await service?.stop();
  });

  /** Joins `user` to the note's channel while another session holds the notes table locked;
   * once the join's check waits on the lock, runs `meanwhile` with the join's statuses so far,
   * then lets the lock go. Resolves with the join's final status. */
  async function joinWhileLocked(
    user: SignedInUser,
    note: string,
    meanwhile: (statuses: string[]) => Promise<void> = async () => {},
  ) {
    const holder = psql(service);
    holder.stdin.write("BEGIN; LOCK TABLE public.notes IN ACCESS EXCLUSIVE MODE;\n");
    try {
      await until(
        () =>
          sql(
            service,
            "SELECT count(*) FROM pg_locks WHERE relation = 'public.notes'::regclass AND mode = 'AccessExclusiveLock' AND granted",
          ) === "1" || undefined,
        "the lock on notes",
      );
      const join = watch(user.client.channel(`collaboration:${note}`));
      await until(
        () =>
          sql(service, "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'") !==
            "0" || undefined,
        "the join's check to wait",
      );
      await meanwhile(join.statuses);
      return join.settled;
    } finally {
      holder.stdin.end("ROLLBACK;\n");
    }
  }

  async function newNote(title: string) {
    const { data, error } = await owner.client
      .from("notes")
      .insert({ user_id: owner.id, title })
      .select("id")
      .single();
    expect(error).toBeNull();
    return data!.id as string;
  }

  it("leaves the loop to a REST select on another connection, then admits the note's owner", async () => {
    const note = await newNote("locked away");
    const status = await joinWhileLocked(owner, note, async (statuses) => {
      const quick = await other.client.from("tags").select("*");
      expect(quick.error).toBeNull();
      expect(statuses).toEqual([]);
    });
    expect(status).toBe("SUBSCRIBED");
  });

  it("refuses a stranger's join of the same kind once its check gets through", async () => {
    expect(await joinWhileLocked(other, await newNote("not shared"))).toBe("CHANNEL_ERROR");
  });
});
