// The user's picture: the Gravatar image for the e-mail address, loaded lazily, or a round
// placeholder with a user glyph when there is no address or the image does not load.
import { User } from "lucide-react";
import { useState } from "react";
import { gravatarUrl } from "../ui/md5";

export function Avatar({ email, size }: { email: string | null; size: number }) {
  const [failed, setFailed] = useState(false);
  const box = { width: size, height: size };
  if (!email || failed) {
    return (
      <span
        style={box}
        className="flex items-center justify-center rounded-full bg-muted text-muted-foreground"
        data-testid="avatar-fallback"
      >
        <User style={{ width: size / 2, height: size / 2 }} aria-hidden />
      </span>
    );
  }
  return (
    <img
      src={gravatarUrl(email, size)}
      alt=""
      loading="lazy"
      style={box}
      className="rounded-full"
      onError={() => setFailed(true)}
    />
  );
}
