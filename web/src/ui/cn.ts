// Joins class names, dropping empty ones, and lets a later Tailwind class win over an earlier one
// of the same kind ("p-6" then "p-0" gives "p-0"), so a caller's class overrides a piece's default.
import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
