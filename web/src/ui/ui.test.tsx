// The shared components: buttons never submit forms by accident, dialogs open and close through
// Radix with an accessible close cross, and lazily loaded views show a placeholder, then the view.
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { Button } from "./Button";
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
} from "./Dialog";
import { lazyDialog } from "./lazy";

describe("Button", () => {
  it("does not submit its form unless asked to", async () => {
    let submitted = 0;
    render(
      <form
        onSubmit={(event) => {
          event.preventDefault();
          submitted++;
        }}
      >
        <Button>Plain</Button>
        <Button type="submit">Send</Button>
      </form>,
    );
    await userEvent.click(screen.getByRole("button", { name: "Plain" }));
    expect(submitted).toBe(0);
    await userEvent.click(screen.getByRole("button", { name: "Send" }));
    expect(submitted).toBe(1);
  });

  it("lends its look to a link with asChild", () => {
    render(
      <Button asChild variant="outline">
        <a href="/login">Connexion</a>
      </Button>,
    );
    const link = screen.getByRole("link", { name: "Connexion" });
    expect(link).toHaveAttribute("href", "/login");
    expect(link).not.toHaveAttribute("type");
    expect(link.className).toContain("border");
  });
});

describe("Dialog", () => {
  it("opens from its trigger and closes with the cross or Escape", async () => {
    render(
      <Dialog>
        <DialogTrigger>Ouvrir</DialogTrigger>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Nouveau rappel</DialogTitle>
            <DialogDescription>Définissez un rappel</DialogDescription>
          </DialogHeader>
        </DialogContent>
      </Dialog>,
    );
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Ouvrir" }));
    expect(screen.getByRole("dialog", { name: "Nouveau rappel" })).toHaveAccessibleDescription(
      "Définissez un rappel",
    );
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Ouvrir" }));
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
  });
});

describe("lazyDialog", () => {
  it("shows a placeholder until the code arrives, then the view with its props", async () => {
    let arrive!: () => void;
    const arrived = new Promise<void>((resolve) => (arrive = resolve));
    const Greeting = ({ name }: { name: string }) => <p>Bonjour {name}</p>;
    const LazyGreeting = lazyDialog(async () => {
      await arrived;
      return { default: Greeting };
    });
    render(<LazyGreeting name="Ada" />);
    expect(screen.getByRole("status", { name: "Chargement..." })).toBeInTheDocument();
    arrive();
    expect(await screen.findByText("Bonjour Ada")).toBeInTheDocument();
    expect(screen.queryByRole("status")).not.toBeInTheDocument();
  });
});
